// Starts velnor_windows.exe from its own folder with the command-line tail given to this program,
// where each "\uD800" stands for that unpaired surrogate (which no UTF-8 command line can carry),
// and exits with the program's exit code.
#include <windows.h>

#include <string>

int wmain()
{
    std::wstring tail = GetCommandLineW();
    // Skip this program's own name, quoted or not.
    size_t start = tail[0] == L'"' ? tail.find(L'"', 1) + 1 : tail.find(L' ');
    tail = start == std::wstring::npos ? L"" : tail.substr(start);
    for (size_t at; (at = tail.find(L"\\uD800")) != std::wstring::npos;)
        tail.replace(at, 6, 1, wchar_t(0xD800));
    std::wstring commandLine = L"velnor_windows.exe" + tail;
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &process))
        return 100;
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 101;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return int(code);
}
