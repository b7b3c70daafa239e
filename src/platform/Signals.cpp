// SIGTERM and SIGHUP recorded by an async-signal-safe handler and handed to the pump.
#include "platform/Signals.h"

#include <csignal>

namespace {
volatile std::sig_atomic_t closeSignalled = 0;

extern "C" void RecordCloseSignal(int) {
    closeSignalled = 1;
}
} // namespace

void InstallCloseSignals() {
    struct sigaction action {};
    action.sa_handler = RecordCloseSignal;
    sigemptyset(&action.sa_mask);
    // A sleep or a read cut short by the signal goes on; the pump sees the flag next time.
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGHUP, &action, nullptr);
}

bool TakeCloseSignal() {
    if (!closeSignalled) return false;
    closeSignalled = 0;
    return true;
}
