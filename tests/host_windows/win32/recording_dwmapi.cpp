// Stands in for dwmapi.dll beside the program (WINEDLLOVERRIDES=dwmapi=n,b): Wine accepts the
// window attributes but keeps none, so the test reads what the host asked for from the log.
#include "test_log.h"

extern "C" __declspec(dllexport) HRESULT WINAPI
    DwmSetWindowAttribute(HWND window, DWORD attribute, const void *value, DWORD size)
{
    const DWORD data = (value && size >= sizeof(DWORD)) ? *static_cast<const DWORD *>(value) : 0xffffffffu;
    testLog("dwm set-attribute attribute=%lu value=%lu size=%lu window=%p", attribute, data, size,
            static_cast<void *>(window));
    return S_OK;
}

extern "C" __declspec(dllexport) HRESULT WINAPI DwmExtendFrameIntoClientArea(HWND window, const void *)
{
    testLog("dwm extend-frame window=%p", static_cast<void *>(window));
    return S_OK;
}
