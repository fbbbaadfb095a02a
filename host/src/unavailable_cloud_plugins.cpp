// The three cloud plugins that live inside the host. This cross build has no Windows build of the
// cloud client (it needs a Windows Qt), so here they register nothing and their channels stay
// unanswered; a Windows Qt build links plugins/cloud_core, document_db and authentication instead
// (VELNOR_HOST_CLOUD_PLUGIN_LIBS).
#include "velnor/plugins/authentication.h"
#include "velnor/plugins/cloud_core.h"
#include "velnor/plugins/document_db.h"

extern "C" {

void CloudCorePluginRegisterWithRegistrar(UiPluginRegistrarRef)
{}
void DocumentDbPluginRegisterWithRegistrar(UiPluginRegistrarRef)
{}
void AuthenticationPluginRegisterWithRegistrar(UiPluginRegistrarRef)
{}

} // extern "C"
