// The process-wide backend: installed once, the sdl one unless a test installed another.
#include "platform/Backend.h"

#include <unistd.h>

#include <cstdio>

#include "platform/sdl/SdlBackend.h"

namespace {
// A function-local static exists as soon as it is first used, even from another file's static
// initialisation.
std::unique_ptr<Backend>& Installed() {
    static std::unique_ptr<Backend> backend;
    return backend;
}

StartWindow startWindow = StartWindow::Default;
void (*displayLostHandler)() = nullptr;
bool displayLostOnce = false;
} // namespace

Backend& CurrentBackend() {
    std::unique_ptr<Backend>& backend = Installed();
    // The sdl backend is made only on first use, so an InstallBackend before that call takes its
    // place.
    if (!backend) backend = std::make_unique<SdlBackend>();
    return *backend;
}

void InstallBackend(std::unique_ptr<Backend> backend) { Installed() = std::move(backend); }

void ChooseStartWindow(StartWindow choice) { startWindow = choice; }

StartWindow ChosenStartWindow() { return startWindow; }

void SetDisplayLostHandler(void (*handler)()) { displayLostHandler = handler; }

void DisplayLost() {
    // The flag is set before the handler runs, so losing the display again inside the handler goes
    // straight to the exit.
    if (!displayLostOnce && displayLostHandler) {
        displayLostOnce = true;
        std::fputs("The display connection was lost; the program closes.\n", stderr);
        displayLostHandler();
    }
    // _exit skips the normal exit handlers, so stdio buffers are flushed by hand first.
    std::fflush(nullptr);
    _exit(kDisplayLostExitCode);
}
