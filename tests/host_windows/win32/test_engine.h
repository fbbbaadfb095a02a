#pragma once

#include "ui_engine.h"

#include <windows.h>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// The state behind the test engine's C handles.
struct UiMessenger_
{
    std::map<std::string, std::pair<UiMessageHandler, void *>> handlers;
    std::map<UiResponseHandle, std::pair<UiBinaryReply, void *>> pending;
    UiResponseHandle nextResponse = 1;
};

struct UiPluginRegistrar_
{
    std::string name;
    UiMessenger_ *messenger = nullptr;
    std::vector<std::pair<UiVoidCallback, void *>> onDestroy;
};

struct UiView_
{
    HWND window = nullptr;
};

struct UiEngine_
{
    std::wstring assetFolder, icuDataFile, appLibraryFile;
    std::string entryPointName;
    std::vector<std::string> arguments;
    UiMessenger_ messenger;
    std::map<std::string, std::unique_ptr<UiPluginRegistrar_>> registrars;
    bool running = false;
    UiVoidCallback nextFrame = nullptr;
    void *nextFrameData = nullptr;
    int frames = 0;
    UiView_ view;
    HWND parking = nullptr; // the hidden window the view lives in until the host takes it
};

struct UiViewController_
{
    UiEngine_ *engine = nullptr;
};

// Messages of the view window: produce a frame; let the test application check the window (twice).
inline constexpr UINT kFrameMessage = WM_APP + 1;
inline constexpr UINT kCheckMessage = WM_APP + 2;
inline constexpr UINT kCheckMaximizedMessage = WM_APP + 3;
