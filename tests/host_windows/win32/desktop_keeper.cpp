// Keeps the prefix's virtual desktop open for a whole test session. Wine closes a desktop about a
// second after the last program on it ends, and a program that starts while it closes cannot make
// its window: under load a run that followed the previous one by about a second failed so.
#include <windows.h>

#include <cstdio>

int wmain()
{
    // A window's desktop is taken on first use: this program is one of its users from here on.
    if (!GetDesktopWindow())
        return 1;
    std::puts("desktop held");
    std::fflush(stdout);
    Sleep(INFINITE);
    return 0;
}
