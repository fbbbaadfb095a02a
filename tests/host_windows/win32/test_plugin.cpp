// A plugin library that only records its registration. Built once per plugin name.
#include "test_log.h"
#include "ui_engine.h"

extern "C" __declspec(dllexport) void VELNOR_TEST_PLUGIN_FUNCTION(UiPluginRegistrarRef registrar)
{
    testLog("register %s registrar=%p", VELNOR_TEST_PLUGIN_NAME, static_cast<void *>(registrar));
}
