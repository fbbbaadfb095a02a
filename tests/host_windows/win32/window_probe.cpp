// Drives the host's Win32Window class directly, for what one run of the program cannot show: a
// message before a child view exists, a second creation on the same object, and the window class
// going with the last object. Records what it sees in the test log.
#include "test_log.h"
#include "win32_window.h"

#include <memory>

namespace {

class ProbeWindow final : public velnor::host::Win32Window
{
public:
    int destroyedCalls = 0;

protected:
    void OnWindowDestroyed() override { ++destroyedCalls; }
};

bool classRegistered()
{
    WNDCLASSEXW info{};
    info.cbSize = sizeof(info);
    return GetClassInfoExW(GetModuleHandleW(nullptr), L"VELNOR_HOST_WINDOW", &info) != 0;
}

bool create(ProbeWindow &window)
{
    return window.CreateTopLevelWindow(L"probe", {10, 10}, {320, 200});
}

void beforeChild()
{
    // Something else holds the focus: a message with no child view must not take it away.
    HWND other = CreateWindowExW(0, L"EDIT", L"", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 100, nullptr,
                                 nullptr, GetModuleHandleW(nullptr), nullptr);
    SetFocus(other);
    ProbeWindow window;
    create(window);
    const HWND top = window.topLevelHandle();
    RECT before{};
    GetWindowRect(top, &before);
    const LRESULT size = SendMessageW(top, WM_SIZE, SIZE_RESTORED, MAKELPARAM(100, 100));
    const LRESULT activate = SendMessageW(top, WM_ACTIVATE, WA_ACTIVE, 0);
    RECT after{};
    GetWindowRect(top, &after);
    testLog("before-child size-result=%lld activate-result=%lld focus-kept=%d window-unchanged=%d",
            static_cast<long long>(size), static_cast<long long>(activate), GetFocus() == other ? 1 : 0,
            EqualRect(&before, &after) ? 1 : 0);
    DestroyWindow(other);
}

void secondCreation()
{
    ProbeWindow window;
    create(window);
    const HWND first = window.topLevelHandle();
    const int afterFirst = window.destroyedCalls;
    const bool created = create(window);
    testLog("second-create created=%d first-gone=%d new-window=%d destroyed-calls=%d class=%d",
            created ? 1 : 0, IsWindow(first) ? 0 : 1,
            window.topLevelHandle() && window.topLevelHandle() != first ? 1 : 0,
            window.destroyedCalls - afterFirst, classRegistered() ? 1 : 0);
}

void classLifetime()
{
    auto one = std::make_unique<ProbeWindow>();
    auto two = std::make_unique<ProbeWindow>();
    create(*one);
    create(*two);
    one.reset();
    const bool withOneLeft = classRegistered();
    two.reset();
    const bool withNoneLeft = classRegistered();
    ProbeWindow again;
    const bool recreated = create(again);
    testLog("class-lifetime one-left=%d none-left=%d recreated=%d registered-again=%d", withOneLeft ? 1 : 0,
            withNoneLeft ? 1 : 0, recreated ? 1 : 0, classRegistered() ? 1 : 0);
}

} // namespace

int wmain()
{
    beforeChild();
    secondCreation();
    classLifetime();
    testLog("probe done");
    return 0;
}
