#pragma once

#include <cstdio>
#include <cstdlib>

// A property that must hold for every input: a failure stops the run as a crash, with the input kept.
inline void fuzzCheck(bool holds, const char *what)
{
    if (holds)
        return;
    std::fprintf(stderr, "fuzz check failed: %s\n", what);
    std::abort();
}
