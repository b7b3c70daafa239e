// The test backend: scripted input, kept frames, a virtual clock and audio rendered into memory.
#include "platform/headless/HeadlessBackend.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>

namespace {
// Rendered audio beyond this is dropped, so a long run cannot eat the machine's memory.
constexpr size_t kMaxAudioSeconds = 120;
// Converts the virtual milliseconds used by At, AdvanceMs, Sleep and the deadline into the clock's
// microseconds.
constexpr uint32_t kMicrosPerMs = 1000;
} // namespace

// Uses default Options.
HeadlessBackend::HeadlessBackend() : HeadlessBackend(Options{}) {}

HeadlessBackend::HeadlessBackend(const Options& options) : options_(options) {}

void HeadlessBackend::At(uint32_t virtualMs, std::function<void()> action) {
    // The running order number breaks ties, so actions set for the same time run in the order they
    // were added. A time already passed runs at the next RunDueActions.
    scheduled_.push_back({static_cast<uint64_t>(virtualMs) * kMicrosPerMs, scheduleOrder_++,
                          std::move(action)});
}

void HeadlessBackend::Post(const BackendEvent& event) { pending_.push_back(event); }

void HeadlessBackend::PostMouseMove(int x, int y, uint8_t buttonsHeld) {
    // Remembering the position lets PostWheel report the wheel where the pointer was last posted.
    pointer_ = {x, y};
    Post(BackendEvent::PointerMoved(pointer_, buttonsHeld));
}

void HeadlessBackend::PostButtonDown(PointerButton button, int x, int y) {
    pointer_ = {x, y};
    // The held mask names only the pressed button, even if the other one is already down.
    Post(BackendEvent::Button(button, true, pointer_,
                              button == PointerButton::Left ? kLeftHeld : kRightHeld));
}

void HeadlessBackend::PostButtonUp(PointerButton button, int x, int y) {
    pointer_ = {x, y};
    Post(BackendEvent::Button(button, false, pointer_, 0));
}

void HeadlessBackend::PostKey(KeyCode key, uint8_t character, bool alsoRelease) {
    Post(BackendEvent::KeyDown(key, character));
    // The release is queued right behind the press, so both arrive in the same pump.
    if (alsoRelease) PostKeyUp(key);
}

void HeadlessBackend::PostKeyUp(KeyCode key) { Post(BackendEvent::KeyUp(key)); }

void HeadlessBackend::PostWheel(int notches) {
    Post(BackendEvent::Wheel(notches, pointer_, 0));
}

void HeadlessBackend::PostActivate(bool active) { Post(BackendEvent::Focus(active)); }

void HeadlessBackend::PostClose() { Post(BackendEvent::CloseRequested()); }

// Goes through Advance, so the deadline check and audio rendering happen, but due actions wait for
// the next Sleep, pump or wait.
void HeadlessBackend::AdvanceMs(uint32_t ms) { Advance(static_cast<uint64_t>(ms) * kMicrosPerMs); }

void HeadlessBackend::Advance(uint64_t micros) {
    nowMicros_ += micros;
    // The default deadline of 600000 ms is 600,000,000 µs, counted from the clock's start at
    // 1,000,000 µs.
    if (nowMicros_ >= static_cast<uint64_t>(options_.deadlineMs) * kMicrosPerMs) {
        std::fprintf(stderr, "headless run passed its deadline of %u virtual ms\n",
                     options_.deadlineMs);
        ExitProcess(kTimeoutExitCode);
    }
    // Rendering after every step keeps the audio output in line with virtual time.
    RenderAudio();
}

void HeadlessBackend::RunDueActions() {
    // An action that sleeps or pumps would otherwise run actions from inside another action; the
    // nested call returns, and the outer loop picks up whatever fell due.
    if (runningActions_) return;
    runningActions_ = true;
    for (;;) {
        auto due = scheduled_.end();
        // Each pass rescans the list for the earliest due action, taking the lower order number on
        // a tie.
        for (auto it = scheduled_.begin(); it != scheduled_.end(); ++it) {
            if (it->atMicros > nowMicros_) continue;
            if (due == scheduled_.end() || it->atMicros < due->atMicros ||
                (it->atMicros == due->atMicros && it->order < due->order))
                due = it;
        }
        if (due == scheduled_.end()) break;
        std::function<void()> action = std::move(due->action);
        // The action is moved out and erased before it runs, because an action that calls At can
        // grow the vector and invalidate `due`.
        scheduled_.erase(due);
        action();
    }
    runningActions_ = false;
}

bool HeadlessBackend::CreateMainWindow(const std::string&) { return true; }

bool HeadlessBackend::SetDisplayMode(int width, int height, int bitsPerPixel) {
    // Only 16 bits per pixel is accepted.
    return !options_.refuseDisplayMode && width > 0 && height > 0 && bitsPerPixel == 16;
}

void HeadlessBackend::PumpEvents(std::vector<BackendEvent>& out) {
    // Running due actions first delivers input they post in this same pump.
    RunDueActions();
    ++pumpCount_;
    if (!pending_.empty()) lastEventsTakenMicros_ = nowMicros_;
    // The events are appended to what `out` already holds, and the queue is emptied.
    out.insert(out.end(), pending_.begin(), pending_.end());
    pending_.clear();
}

void HeadlessBackend::Present(const uint16_t* pixels, int width, int height,
                              const std::vector<Rect>& changed) {
    // Keeps width × height pixels, with no room for padding between rows.
    lastFrame_.assign(pixels, pixels + static_cast<size_t>(width) * height);
    lastChanged_ = changed;
    ++presentCount_;
}

// Moves the pointer without posting a move event.
void HeadlessBackend::WarpPointer(int x, int y) { pointer_ = {x, y}; }

void HeadlessBackend::ShowMessageBox(const std::string& caption, const std::string& text) {
    messageBoxes_.emplace_back(caption, text);
    std::fprintf(stderr, "message box \"%s\": %s\n", caption.c_str(), text.c_str());
}

uint64_t HeadlessBackend::PerformanceCounter() {
    // Every read moves the clock forward, 20 µs by default, so this can also trigger audio
    // rendering or the deadline exit.
    Advance(options_.readStepMicros);
    return nowMicros_;
}

uint32_t HeadlessBackend::TickCount() {
    Advance(options_.readStepMicros);
    return NowMs();
}

void HeadlessBackend::Sleep(uint32_t milliseconds) {
    // Sleep(0) still lets a little time pass, or a yielding loop would never see time move.
    const uint64_t micros = milliseconds == 0 ? options_.readStepMicros
                                              : static_cast<uint64_t>(milliseconds) * kMicrosPerMs;
    // Sleep(0) only yields: a loop made of it spins.
    if (milliseconds > 0) sleptMicros_ += micros;
    // Actions fall due once time has moved, so an action due during the sleep runs before Sleep
    // returns.
    Advance(micros);
    RunDueActions();
}

void HeadlessBackend::WaitForEvents(uint32_t milliseconds) {
    // Input only ever arrives from scripted actions, so the wait runs the clock from one action
    // to the next and ends at the first that leaves input behind.
    const uint64_t end = nowMicros_ + static_cast<uint64_t>(milliseconds) * kMicrosPerMs;
    // If an already-due action posts input, the loop below never runs and no time passes.
    RunDueActions();
    while (pending_.empty() && nowMicros_ < end) {
        // Jumps to the earliest future action, or to the wait's end. At 1,000,000 µs, with a 100
        // ms wait and a key posted by an action at 1,030,000, the clock gains 30,000 µs, counted
        // as slept, and the wait returns.
        uint64_t next = end;
        for (const Scheduled& action : scheduled_)
            if (action.atMicros > nowMicros_) next = std::min(next, action.atMicros);
        sleptMicros_ += next - nowMicros_;
        Advance(next - nowMicros_);
        RunDueActions();
    }
}

bool HeadlessBackend::OpenAudio(const AudioSpec& wanted, AudioSpec& obtained,
                                AudioCallback callback) {
    // Fails when the options turn audio off or the callback is empty.
    if (!options_.audioAvailable || !callback) return false;
    audioSpec_ = wanted;
    // Every requested spec is granted unchanged.
    obtained = wanted;
    audioCallback_ = std::move(callback);
    // Audio is counted from the moment of opening, so time that passed before it produces no
    // samples.
    audioRenderedMicros_ = nowMicros_;
    return true;
}

void HeadlessBackend::CloseAudio() { audioCallback_ = nullptr; }

void HeadlessBackend::RenderAudio() {
    // The guard stops a callback that reads the clock from re-entering this function through
    // Advance.
    if (!audioCallback_ || renderingAudio_) return;
    const uint64_t rate = static_cast<uint64_t>(audioSpec_.frequency);
    // At 44100 Hz, 50 ms gives 2205 frames due; with 1024-frame buffers, two blocks (2048 frames)
    // are rendered and 157 frames wait.
    const uint64_t due = (nowMicros_ - audioRenderedMicros_) * rate / 1000000;
    if (due < static_cast<uint64_t>(audioSpec_.bufferFrames)) return;
    renderingAudio_ = true;
    const int channels = std::max(1, audioSpec_.channels);
    std::vector<int16_t> block(static_cast<size_t>(audioSpec_.bufferFrames) * channels);
    uint64_t rendered = 0;
    while (rendered + audioSpec_.bufferFrames <= due) {
        audioCallback_(block.data(), audioSpec_.bufferFrames);
        // Once the cap is reached, the callback still runs but its blocks are dropped. The check
        // comes before the insert, so the total can pass the cap by up to one block.
        if (audio_.size() < kMaxAudioSeconds * rate * channels)
            audio_.insert(audio_.end(), block.begin(), block.end());
        rendered += audioSpec_.bufferFrames;
    }
    // Advances by the rendered time only, 2048 × 1e6 / 44100 = 46439 µs in the example, so the
    // unrendered rest carries over to the next call.
    audioRenderedMicros_ += rendered * 1000000 / rate;
    renderingAudio_ = false;
}

void HeadlessBackend::ExitProcess(int code) {
    if (exitHook_) exitHook_(code);
    // _exit skips stdio's own flush at exit, so all streams are flushed here, after the hook has
    // had its chance to write.
    std::fflush(nullptr);
    ::_exit(code);
}

HeadlessBackend& InstallHeadlessBackend(const HeadlessBackend::Options& options) {
    auto backend = std::make_unique<HeadlessBackend>(options);
    // The reference is taken before ownership moves to InstallBackend, because `backend` is empty
    // afterwards.
    HeadlessBackend& result = *backend;
    InstallBackend(std::move(backend));
    return result;
}
