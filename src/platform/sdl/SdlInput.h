// Turns SDL's input and window events into the backend's own events.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/BackendEvent.h"
#include "platform/types.h"

// The frame the engine draws, until SetDisplayMode says otherwise.
constexpr int kDefaultFrameWidth = 800;
constexpr int kDefaultFrameHeight = 600;

// A pointer position in frame coordinates pulled in from outside the frame: SDL reports points
// in the letter-box bars as lying beyond the logical 0..width-1, 0..height-1.
Point ClampToFrame(int x, int y, int width, int height);

// Keeps what the translation needs between events: the pointer and buttons, whether the
// window has the focus, and a key-down held back until its text event has been seen.
//
// SDL reports a key press and the text it types as two events, a key-down followed by a text
// event. The backend's key-down carries both (its `character`), so a key-down is held until the
// next event: a text event right behind it lends the key its character; any other event, or the
// end of the batch, sends it on without one. Text that arrives with no key of ours in front of
// it (an input method committing a composition, a key we have no code for) becomes one Text
// event per character, so the engine still receives the characters.
class SdlInputTranslator {
  public:
    void SetFrameSize(int width, int height);
    void Translate(const SDL_Event& event, std::vector<BackendEvent>& out);
    // The end of a batch of events: sends on a key-down still held back.
    void Flush(std::vector<BackendEvent>& out);

    Point Pointer() const { return pointer_; }

  private:
    void TranslateKey(const SDL_KeyboardEvent& key, std::vector<BackendEvent>& out);
    void TranslateText(const char* utf8, std::vector<BackendEvent>& out);
    void TranslateMotion(const SDL_MouseMotionEvent& motion, std::vector<BackendEvent>& out);
    void TranslateButton(const SDL_MouseButtonEvent& button, std::vector<BackendEvent>& out);
    void TranslateWheel(const SDL_MouseWheelEvent& wheel, std::vector<BackendEvent>& out);
    void TranslateWindowEvent(const SDL_WindowEvent& window, std::vector<BackendEvent>& out);
    void Focus(bool gained, std::vector<BackendEvent>& out);
    void Close(std::vector<BackendEvent>& out);

    int frameWidth_ = kDefaultFrameWidth;
    int frameHeight_ = kDefaultFrameHeight;
    Point pointer_{};
    uint8_t buttons_ = 0;   // kLeftHeld | kRightHeld
    uint8_t modifiers_ = 0; // as of the last key event
    bool active_ = true;    // the engine starts out believing its window active
    bool closed_ = false;
    float wheelRemainder_ = 0; // part of a notch scrolled by a smooth wheel, not yet sent
    std::optional<BackendEvent> heldKeyDown_;
};
