// Starts a program and its floor (a minimal Qt window) in turns, several times, and prints the median
// time from the start to the window shown, and to the first screen settled: shown, painted and no
// longer changing.
#include "x11_window_watch.h"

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
constexpr auto kStill = std::chrono::milliseconds(400); // a picture unchanged this long has settled

double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

struct Start
{
    double shown = -1;   // ms to the window's map
    double settled = -1; // ms to the first sight of the picture it then kept
};

Start startOnce(Display *display, const char *program)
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
    Start result;
    const Window window = velnor::testing::nextMappedWindow(
        display, [&] { return Clock::now() - start < std::chrono::seconds(20); });
    if (window) {
        result.shown = msSince(start);
        std::string last;
        auto lastChange = Clock::now();
        while (Clock::now() - lastChange < kStill && Clock::now() - start < std::chrono::seconds(30)) {
            std::string pixels = velnor::testing::windowPixels(display, window);
            if (pixels.empty())
                break;
            if (pixels != last) {
                lastChange = Clock::now();
                result.settled = msSince(start);
                last = std::move(pixels);
            }
        }
    }
    kill(child, SIGTERM);
    waitpid(child, nullptr, 0);
    XSelectInput(display, root, NoEventMask);
    return result;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void report(const char *measure, const std::vector<double> &program, const std::vector<double> &floor)
{
    const double p = median(program), f = median(floor);
    std::printf("bench-startup: %s %.1f ms; floor %.1f; ratio %.2f (goal 2)\n", measure, p, f, p / f);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s PROGRAM FLOOR_PROGRAM [RUNS]\n", argv[0]);
        return 2;
    }
    const int runs = argc > 3 ? std::max(1, std::atoi(argv[3])) : 9;
    Display *display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "no X display\n");
        return 2;
    }
    std::vector<double> shown, settled, floorShown, floorSettled;
    for (int i = 0; i < runs; ++i) {
        // In turns, so both see the same machine.
        const Start program = startOnce(display, argv[1]);
        const Start floor = startOnce(display, argv[2]);
        if (program.settled < 0 || floor.settled < 0) {
            std::fprintf(stderr, "a window never appeared\n");
            return 1;
        }
        shown.push_back(program.shown);
        settled.push_back(program.settled);
        floorShown.push_back(floor.shown);
        floorSettled.push_back(floor.settled);
    }
    XCloseDisplay(display);
    std::printf("runs: %d, medians; the floor is a minimal Qt window with one line of text\n", runs);
    report("window shown", shown, floorShown);
    report("first screen settled", settled, floorSettled);
    return 0;
}
