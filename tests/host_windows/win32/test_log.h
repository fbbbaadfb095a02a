#pragma once

#include <windows.h>

#include <string>

// One line appended to the file that VELNOR_TEST_LOG names (a Windows path); every test DLL writes
// to the same file, which the test reads after the run.
void testLog(const char *format, ...) __attribute__((format(printf, 1, 2)));

// Bytes as lowercase hex, so any text survives the log exactly.
std::string hex(const std::string &bytes);

// An environment variable as UTF-8; empty when absent.
std::string environment(const char *name);

std::string rectText(const RECT &rect);
