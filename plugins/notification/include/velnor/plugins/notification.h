/*
 * Declares the exported entry point that registers the notification channel with an engine
 * registrar.
 */
#pragma once

#include "ui_engine.h"

#if defined(_WIN32)
#define VELNOR_PLUGIN_EXPORT __declspec(dllexport)
#else
#define VELNOR_PLUGIN_EXPORT __attribute__((visibility("default")))
#endif

extern "C" VELNOR_PLUGIN_EXPORT void NotificationPluginRegisterWithRegistrar(UiPluginRegistrarRef registrar);
