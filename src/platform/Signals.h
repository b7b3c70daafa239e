// Ending the session (logging out, a service manager stopping the program) as a close request:
// SIGTERM and SIGHUP become the same window close the user's own close gives.
#pragma once

// Catches SIGTERM and SIGHUP from now on; the handler only records that one arrived.
void InstallCloseSignals();
// True once after a caught signal: the pump then delivers one window close.
bool TakeCloseSignal();
