/*
 * Finds a symbol exported by the program's own executable module, giving null when it has none by
 * that name.
 */
#include <windows.h>

namespace velnor::toolkit::detail {

void *findHostSymbol(const char *name)
{
    return reinterpret_cast<void *>(GetProcAddress(GetModuleHandleW(nullptr), name));
}

} // namespace velnor::toolkit::detail
