/*
 * Finds a symbol exported by the host by searching the process's global symbol scope with dlsym
 * and RTLD_DEFAULT.
 */
#include <dlfcn.h>

namespace velnor::toolkit::detail {

void *findHostSymbol(const char *name)
{
    return dlsym(RTLD_DEFAULT, name);
}

} // namespace velnor::toolkit::detail
