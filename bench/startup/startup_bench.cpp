// Measures the time from starting a program to its first window appearing on the X display, over
// several runs, and prints the median for each program and their ratio.
#include <X11/Xlib.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Milliseconds until a window larger than a stub maps, or -1.
double timeToFirstWindow(Display *display, const char *program)
{
    const Window root = DefaultRootWindow(display);
    XSelectInput(display, root, SubstructureNotifyMask);
    XSync(display, True);
    const auto start = Clock::now();
    const pid_t child = fork();
    if (child == 0) {
        execl(program, program, static_cast<char *>(nullptr));
        _exit(127);
    }
    double elapsed = -1;
    while (Clock::now() - start < std::chrono::seconds(20)) {
        while (XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type != MapNotify)
                continue;
            XWindowAttributes attributes;
            if (XGetWindowAttributes(display, event.xmap.window, &attributes) && attributes.width > 100) {
                elapsed = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
                break;
            }
        }
        if (elapsed >= 0)
            break;
        usleep(200);
    }
    kill(child, SIGTERM);
    waitpid(child, nullptr, 0);
    XSelectInput(display, root, NoEventMask);
    return elapsed;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s PROGRAM FLOOR_PROGRAM [RUNS]\n", argv[0]);
        return 2;
    }
    const int runs = argc > 3 ? std::max(1, std::atoi(argv[3])) : 7;
    Display *display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "no X display\n");
        return 2;
    }
    std::vector<double> program, floor;
    for (int i = 0; i < runs; ++i) {
        // Interleaved, so both see the same machine.
        program.push_back(timeToFirstWindow(display, argv[1]));
        floor.push_back(timeToFirstWindow(display, argv[2]));
    }
    if (std::count(program.begin(), program.end(), -1.0) || std::count(floor.begin(), floor.end(), -1.0)) {
        std::fprintf(stderr, "a window never appeared\n");
        return 1;
    }
    const double p = median(program), f = median(floor);
    std::printf("runs: %d\n", runs);
    std::printf("velnor, median ms to window shown:          %8.1f\n", p);
    std::printf("minimal Qt window, median ms to shown:      %8.1f\n", f);
    std::printf("ratio (goal: within 2x):                    %8.2f\n", p / f);
    XCloseDisplay(display);
    return 0;
}
