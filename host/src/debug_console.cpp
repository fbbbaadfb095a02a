/*
 * Gives the program a console of its own, reopens stdout and stderr on it and resynchronises the
 * C++ and engine streams.
 */
#include "debug_console.h"

#include "ui_engine.h"

#include <windows.h>

#include <cstdio>
#include <io.h>
#include <iostream>

namespace velnor::host {

namespace {

void reopenOnConsole(FILE *stream, int descriptor)
{
    FILE *reopened = nullptr;
    if (freopen_s(&reopened, "CONOUT$", "w", stream) != 0)
        _dup2(_fileno(stdout), descriptor);
}

} // namespace

void OpenDebugConsole()
{
    // Without a new console the streams stay as they were.
    if (!AllocConsole())
        return;
    reopenOnConsole(stdout, 1);
    reopenOnConsole(stderr, 2);
    std::ios::sync_with_stdio(true);
    UiResyncStdStreams();
}

} // namespace velnor::host
