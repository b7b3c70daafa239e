// Turns SDL's input and window events into the window messages the engine reads.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/types.h"
#include "platform/winapi.h"

// The frame the engine draws, until SetDisplayMode says otherwise.
constexpr int kDefaultFrameWidth = 800;
constexpr int kDefaultFrameHeight = 600;

// A pointer position in frame coordinates pulled in from outside the frame: SDL reports points
// in the letter-box bars as lying beyond the logical 0..width-1, 0..height-1.
Point ClampToFrame(int x, int y, int width, int height);

// The signed wheel delta for a number of notches (120 each, positive away from the user),
// held within the 16 bits a wheel message carries.
int WheelDelta(int notches);

// Keeps what the translation needs between events: the pointer and buttons, whether the
// window has the focus, and a key-down held back until its text event has been seen.
//
// SDL reports a key press and the text it types as two events, a key-down followed by a text
// event. The window messages carry both in one key-down (its `character`), so a key-down is
// held until the next event: a text event right behind it lends the key its character; any
// other event, or the end of the batch, sends it on without one. Text that arrives with no
// key of ours in front of it (an input method committing a composition, a key we have no code
// for) becomes one key-down of kVkProcessKey per character, as the system reports
// composed input, so the engine still receives the characters; no key-up follows those.
class SdlInputTranslator {
  public:
    void SetFrameSize(int width, int height);
    void Translate(const SDL_Event& event, std::vector<Msg>& out);
    // The end of a batch of events: sends on a key-down still held back.
    void Flush(std::vector<Msg>& out);

    Point Pointer() const { return pointer_; }

  private:
    void TranslateKey(const SDL_KeyboardEvent& key, std::vector<Msg>& out);
    void TranslateText(const char* utf8, std::vector<Msg>& out);
    void TranslateWindowEvent(const SDL_WindowEvent& window, std::vector<Msg>& out);
    void Activate(bool active, std::vector<Msg>& out);
    void Destroy(std::vector<Msg>& out);
    Msg MouseMessage(uint32_t message) const;

    int frameWidth_ = kDefaultFrameWidth;
    int frameHeight_ = kDefaultFrameHeight;
    Point pointer_{};
    uint32_t buttons_ = 0;   // MK_LBUTTON | MK_RBUTTON
    uint16_t modifiers_ = 0; // SDL's modifier state as of the last key event
    bool active_ = true;     // the engine starts out believing its window active
    bool destroyed_ = false;
    float wheelRemainder_ = 0; // part of a notch scrolled by a smooth wheel, not yet sent
    std::optional<Msg> heldKeyDown_;
};
