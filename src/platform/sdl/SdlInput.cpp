// SDL events -> window messages: pointer, buttons, wheel, keys with their characters, focus
// and close.
#include "platform/sdl/SdlInput.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "platform/sdl/Cp1251.h"
#include "platform/sdl/KeyMap.h"

namespace {

// lParam of key messages: a repeat count of one; bit 30 = the key was already down;
// bit 31 = the key is being released.
constexpr int32_t kKeyRepeatCountOne = 1;
constexpr uint32_t kKeyWasDown = 1u << 30;
constexpr uint32_t kKeyReleasing = 1u << 31;

constexpr int kLowestCharacter = 0x20; // text events never carry control characters
constexpr uint32_t kVkF10 = VK_F1 + 9;

bool IsSystemKeyMessage(uint32_t virtualKey, uint16_t modifiers) {
    // Keys pressed with the left Alt (and no Ctrl) and F10 are the system's: the engine
    // expects them as system keys, never as a mode's hot keys. The right Alt is left alone: on most layouts
    // that type more than ASCII it is the key that reaches the extra characters.
    const bool altOnly = (modifiers & KMOD_LALT) && !(modifiers & KMOD_CTRL);
    return altOnly || virtualKey == kVkF10;
}

} // namespace

Point ClampToFrame(int x, int y, int width, int height) {
    return {std::clamp(x, 0, std::max(0, width - 1)), std::clamp(y, 0, std::max(0, height - 1))};
}

int WheelDelta(int notches) {
    const int most = std::numeric_limits<int16_t>::max() / WHEEL_DELTA;
    return std::clamp(notches, -most, most) * WHEEL_DELTA;
}

void SdlInputTranslator::SetFrameSize(int width, int height) {
    frameWidth_ = width;
    frameHeight_ = height;
    pointer_ = ClampToFrame(pointer_.x, pointer_.y, width, height);
}

Msg SdlInputTranslator::MouseMessage(uint32_t message) const {
    uint32_t wParam = buttons_;
    if (modifiers_ & KMOD_SHIFT) wParam |= MK_SHIFT;
    if (modifiers_ & KMOD_CTRL) wParam |= MK_CONTROL;
    return {kNoWindow, message, wParam, MakeLParam(pointer_.x, pointer_.y), 0};
}

void SdlInputTranslator::Translate(const SDL_Event& event, std::vector<Msg>& out) {
    if (event.type == SDL_TEXTINPUT) {
        TranslateText(event.text.text, out);
        return;
    }
    Flush(out);
    switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        TranslateKey(event.key, out);
        break;
    case SDL_MOUSEMOTION: {
        pointer_ = ClampToFrame(event.motion.x, event.motion.y, frameWidth_, frameHeight_);
        buttons_ = 0;
        if (event.motion.state & SDL_BUTTON_LMASK) buttons_ |= MK_LBUTTON;
        if (event.motion.state & SDL_BUTTON_RMASK) buttons_ |= MK_RBUTTON;
        out.push_back(MouseMessage(WM_MOUSEMOVE));
        break;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        const SDL_MouseButtonEvent& button = event.button;
        uint32_t bit = 0;
        uint32_t message = 0;
        const bool down = event.type == SDL_MOUSEBUTTONDOWN;
        if (button.button == SDL_BUTTON_LEFT) {
            bit = MK_LBUTTON;
            message = down ? WM_LBUTTONDOWN : WM_LBUTTONUP;
        } else if (button.button == SDL_BUTTON_RIGHT) {
            bit = MK_RBUTTON;
            message = down ? WM_RBUTTONDOWN : WM_RBUTTONUP;
        } else {
            break; // the engine knows two buttons
        }
        pointer_ = ClampToFrame(button.x, button.y, frameWidth_, frameHeight_);
        buttons_ = down ? (buttons_ | bit) : (buttons_ & ~bit);
        out.push_back(MouseMessage(message));
        break;
    }
    case SDL_MOUSEWHEEL: {
        const float sign = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
        // A smooth wheel reports parts of a notch; they add up to whole notches here.
        float scrolled =
            event.wheel.preciseY != 0.0f ? event.wheel.preciseY : static_cast<float>(event.wheel.y);
        wheelRemainder_ += sign * scrolled;
        const float whole = std::trunc(wheelRemainder_);
        wheelRemainder_ -= whole;
        if (whole == 0.0f) break;
        Msg wheel = MouseMessage(WM_MOUSEWHEEL);
        const auto delta = static_cast<uint16_t>(WheelDelta(static_cast<int>(whole)));
        wheel.wParam |= static_cast<uint32_t>(delta) << 16;
        out.push_back(wheel);
        break;
    }
    case SDL_WINDOWEVENT:
        TranslateWindowEvent(event.window, out);
        break;
    case SDL_QUIT:
        Destroy(out);
        break;
    default:
        break;
    }
}

void SdlInputTranslator::TranslateKey(const SDL_KeyboardEvent& key, std::vector<Msg>& out) {
    modifiers_ = key.keysym.mod;
    const uint32_t virtualKey = VirtualKeyFromSdl(key.keysym.sym, key.keysym.scancode);
    if (virtualKey == 0) return;
    const bool down = key.type == SDL_KEYDOWN;
    // The left Alt's own press and release count as the system's, whatever the state says
    // after its release.
    const bool system =
        IsSystemKeyMessage(virtualKey, modifiers_) || key.keysym.scancode == SDL_SCANCODE_LALT;
    Msg msg{kNoWindow, 0, virtualKey, 0, 0};
    if (down) {
        msg.message = system ? WM_SYSKEYDOWN : WM_KEYDOWN;
        msg.lParam = kKeyRepeatCountOne | (key.repeat ? static_cast<int32_t>(kKeyWasDown) : 0);
        if (!system) msg.character = ControlCharacterForKey(virtualKey);
        // Alt+F4 closes the window; the window manager usually gets there first, through a
        // close event.
        if (virtualKey == VK_F4 && (modifiers_ & KMOD_ALT)) {
            out.push_back(msg);
            Destroy(out);
            return;
        }
        heldKeyDown_ = msg;
    } else {
        msg.message = system ? WM_SYSKEYUP : WM_KEYUP;
        msg.lParam = static_cast<int32_t>(kKeyReleasing | kKeyWasDown | kKeyRepeatCountOne);
        out.push_back(msg);
    }
}

void SdlInputTranslator::TranslateText(const char* utf8, std::vector<Msg>& out) {
    std::string text = Utf8ToCp1251(utf8);
    std::erase_if(text, [](char c) { return static_cast<uint8_t>(c) < kLowestCharacter; });
    auto next = text.begin();
    if (heldKeyDown_) {
        Msg key = *heldKeyDown_;
        heldKeyDown_.reset();
        // Alt with a letter types nothing.
        if (key.message == WM_SYSKEYDOWN) next = text.end();
        if (key.character == 0 && next != text.end()) key.character = static_cast<uint8_t>(*next++);
        out.push_back(key);
    }
    for (; next != text.end(); ++next)
        out.push_back({kNoWindow, WM_KEYDOWN, kVkProcessKey, kKeyRepeatCountOne,
                       static_cast<uint8_t>(*next)});
}

void SdlInputTranslator::Flush(std::vector<Msg>& out) {
    if (!heldKeyDown_) return;
    out.push_back(*heldKeyDown_);
    heldKeyDown_.reset();
}

void SdlInputTranslator::TranslateWindowEvent(const SDL_WindowEvent& window,
                                              std::vector<Msg>& out) {
    switch (window.event) {
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        Activate(true, out);
        break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
        Activate(false, out);
        break;
    case SDL_WINDOWEVENT_CLOSE:
        Destroy(out);
        break;
    default:
        break;
    }
}

void SdlInputTranslator::Activate(bool active, std::vector<Msg>& out) {
    // SDL may repeat a focus event (a fullscreen window is shown, then raised); the engine
    // hears only the changes.
    if (active == active_) return;
    active_ = active;
    out.push_back({kNoWindow, WM_ACTIVATE,
                   active ? static_cast<uint32_t>(WA_ACTIVE) : static_cast<uint32_t>(WA_INACTIVE),
                   0, 0});
}

void SdlInputTranslator::Destroy(std::vector<Msg>& out) {
    // A close comes as a window event and again as a quit event; the window goes once.
    if (destroyed_) return;
    destroyed_ = true;
    out.push_back({kNoWindow, WM_DESTROY, 0, 0, 0});
}
