/*
 * Appends printf-formatted lines to the file named by VELNOR_TEST_LOG and provides hex,
 * environment-variable and rectangle text helpers. Each call opens the file in append mode and
 * closes it again, so every writer adds whole lines to the same file.
 */
#include "test_log.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

void testLog(const char *format, ...)
{
    // The variable is read on every call, so logging stays off for any call made while it is
    // unset.
    const std::string path = environment("VELNOR_TEST_LOG");
    if (path.empty())
        return;
    char line[2048];
    va_list arguments;
    va_start(arguments, format);
    // vsnprintf truncates anything past 2047 characters and always ends the buffer with a
    // terminator, so an overlong line is cut short rather than overflowing.
    vsnprintf(line, sizeof(line), format, arguments);
    va_end(arguments);
    if (FILE *file = std::fopen(path.c_str(), "ab")) {
        std::fputs(line, file);
        std::fputc('\n', file);
        std::fclose(file);
    }
}

std::string hex(const std::string &bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes) {
        out.push_back(digits[c >> 4]);
        out.push_back(digits[c & 15]);
    }
    return out;
}

std::string environment(const char *name)
{
    const char *value = std::getenv(name);
    return value ? value : "";
}

std::string rectText(const RECT &rect)
{
    char text[96];
    snprintf(text, sizeof(text), "%ld,%ld,%ld,%ld", rect.left, rect.top, rect.right, rect.bottom);
    return text;
}
