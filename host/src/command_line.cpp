/*
 * Turns the process's command line into UTF-8 strings: the shell splits it into wide arguments,
 * the program name is skipped, and each remaining argument goes through WideToUtf8.
 */
#include "command_line.h"

#include <windows.h>

#include <shellapi.h>

#include <cwchar>

namespace velnor::host {

std::vector<std::string> CollectCommandLineArguments()
{
    int count = 0;
    wchar_t **arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    // If the split fails the result is empty, as if there were no arguments.
    if (!arguments)
        return {};
    std::vector<std::string> result;
    for (int i = 1; i < count; ++i)
        result.push_back(WideToUtf8(arguments[i]));
    LocalFree(arguments);
    return result;
}

std::string WideToUtf8(const wchar_t *text)
{
    if (!text)
        return {};
    const int needed =
        WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text, -1, nullptr, 0, nullptr, nullptr);
    // The count includes the terminating zero.
    const int length = needed - 1;
    // needed is 0 on invalid UTF-16 and 1 for an empty string, which is just the terminator; both
    // give an empty result.
    if (needed == 0 || length == 0)
        return {};
    std::string utf8(static_cast<size_t>(length), '\0');
    // This call converts without the terminator, so exactly length bytes fill the string.
    const int converted =
        WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text, static_cast<int>(std::wcslen(text)),
                            utf8.data(), length, nullptr, nullptr);
    if (converted == 0)
        return {};
    return utf8;
}

} // namespace velnor::host
