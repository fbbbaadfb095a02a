#pragma once

#include <string>
#include <vector>

namespace velnor::host {

// The process's command-line arguments after the program name, as UTF-8; an argument that is not
// valid UTF-16 becomes an empty string in its place.
std::vector<std::string> CollectCommandLineArguments();

// UTF-16 to UTF-8; null or text that is not valid UTF-16 gives the empty string.
std::string WideToUtf8(const wchar_t *text);

} // namespace velnor::host
