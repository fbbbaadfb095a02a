#pragma once

// Marks a plugin's registration function as exported from its library (imported by its users).
#if defined(_WIN32)
#if defined(VELNOR_PLUGIN_BUILD)
#define VELNOR_PLUGIN_EXPORT __declspec(dllexport)
#else
#define VELNOR_PLUGIN_EXPORT __declspec(dllimport)
#endif
#else
#define VELNOR_PLUGIN_EXPORT __attribute__((visibility("default")))
#endif
