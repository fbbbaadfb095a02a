#pragma once

// Marks a plugin's registration function as exported from its library.
#if defined(_WIN32)
#define VELNOR_PLUGIN_EXPORT __declspec(dllexport)
#else
#define VELNOR_PLUGIN_EXPORT __attribute__((visibility("default")))
#endif
