// Program start-up up to the window, and the main loop with its guard.
#include "frame/ProgramFrame.h"

#include <exception>

#include "display/DxUse.h"
#include "frame/PrMessages.h"
#include "frame/Ulog.h"
#include "platform/kernel.h"

namespace {
constexpr int kRegistrationFailedExitCode = 255;
constexpr uint32_t kMainLoopSleepMs = 5;
} // namespace

WindowHandle StartProgramBody(const std::string& programFolder, const tProgramStart& start) {
    WriteLog(start.FirstLogLine);
    const std::string& className = start.ClassName;
    SetCurrentDirectory(programFolder);
    DeleteFile("Error.rep");
    WindowClass windowClass;
    windowClass.style = CS_HREDRAW | CS_VREDRAW;
    windowClass.windowProc = MainWndProc;
    windowClass.className = className;
    if (!RegisterClass(windowClass)) ExitProcess(kRegistrationFailedExitCode);
    const WindowHandle window = CreateWindow(className, className, WS_POPUP, CW_USEDEFAULT,
                                             CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT);
    ShowWindow(window, SW_SHOWNORMAL);
    UpdateWindow(window);
    if (start.RaisePriority) start.RaisePriority();
    return window;
}

WindowHandle StartProgramBody(const std::string& programFolder, const std::string& className) {
    const tProgramStart game{className, "Program started",
                             [] { SetThreadPriority(THREAD_PRIORITY_HIGHEST); }};
    return StartProgramBody(programFolder, game);
}

void RunMainLoop() {
    try {
        for (;;) {
            ProcessMessages();
            Sleep(kMainLoopSleepMs);
        }
    } catch (...) {
        DxClose("Internal error");
    }
}
