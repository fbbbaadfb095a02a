#pragma once

namespace velnor::host {

// Opens a console of the program's own and points the standard streams, the C++ ones and the
// engine's at it.
void OpenDebugConsole();

} // namespace velnor::host
