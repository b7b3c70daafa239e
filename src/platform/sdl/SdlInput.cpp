// SDL events -> the backend's events: pointer, buttons, wheel, keys with their characters,
// focus and close.
#include "platform/sdl/SdlInput.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/sdl/Cp1251.h"
#include "platform/sdl/KeyMap.h"

namespace {

constexpr int kLowestCharacter = 0x20; // text events never carry control characters

uint8_t ModifiersFromSdl(uint16_t mod) {
    uint8_t modifiers = 0;
    if (mod & KMOD_SHIFT) modifiers |= kShiftHeld;
    if (mod & KMOD_CTRL) modifiers |= kCtrlHeld;
    if (mod & KMOD_LALT) modifiers |= kMenuAltHeld;
    return modifiers;
}

uint8_t HeldButtonsFromSdl(uint32_t state) {
    uint8_t held = 0;
    if (state & SDL_BUTTON_LMASK) held |= kLeftHeld;
    if (state & SDL_BUTTON_RMASK) held |= kRightHeld;
    return held;
}

} // namespace

Point ClampToFrame(int x, int y, int width, int height) {
    return {std::clamp(x, 0, std::max(0, width - 1)), std::clamp(y, 0, std::max(0, height - 1))};
}

void SdlInputTranslator::SetFrameSize(int width, int height) {
    frameWidth_ = width;
    frameHeight_ = height;
    pointer_ = ClampToFrame(pointer_.x, pointer_.y, width, height);
}

void SdlInputTranslator::Translate(const SDL_Event& event, std::vector<BackendEvent>& out) {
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
    case SDL_MOUSEMOTION:
        TranslateMotion(event.motion, out);
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        TranslateButton(event.button, out);
        break;
    case SDL_MOUSEWHEEL:
        TranslateWheel(event.wheel, out);
        break;
    case SDL_WINDOWEVENT:
        TranslateWindowEvent(event.window, out);
        break;
    case SDL_QUIT:
        Close(out);
        break;
    default:
        break;
    }
}

void SdlInputTranslator::TranslateKey(const SDL_KeyboardEvent& key,
                                      std::vector<BackendEvent>& out) {
    modifiers_ = ModifiersFromSdl(key.keysym.mod);
    const KeyCode code = VirtualKeyFromSdl(key.keysym.sym, key.keysym.scancode);
    if (code == 0) return;
    // The left Alt's own release no longer shows in the modifier state, yet it is as much the
    // menu's as its press.
    uint8_t modifiers = modifiers_;
    if (key.keysym.scancode == SDL_SCANCODE_LALT) modifiers |= kMenuAltHeld;
    if (key.type == SDL_KEYUP) {
        out.push_back(BackendEvent::KeyUp(code, modifiers));
        return;
    }
    const BackendEvent down =
        BackendEvent::KeyDown(code, ControlCharacterForKey(code), modifiers, key.repeat != 0);
    // Alt+F4 closes the window; the window manager usually gets there first, through a close
    // event.
    if (code == VK_F4 && (key.keysym.mod & KMOD_ALT)) {
        out.push_back(down);
        Close(out);
        return;
    }
    heldKeyDown_ = down;
}

void SdlInputTranslator::TranslateText(const char* utf8, std::vector<BackendEvent>& out) {
    std::string text = Utf8ToCp1251(utf8);
    std::erase_if(text, [](char c) { return static_cast<uint8_t>(c) < kLowestCharacter; });
    auto next = text.begin();
    if (heldKeyDown_) {
        BackendEvent key = *heldKeyDown_;
        heldKeyDown_.reset();
        // Alt with a letter types nothing.
        if (IsMenuKey(key.key, key.modifiers)) next = text.end();
        if (key.character == 0 && next != text.end()) key.character = static_cast<uint8_t>(*next++);
        out.push_back(key);
    }
    for (; next != text.end(); ++next) out.push_back(BackendEvent::Text(static_cast<uint8_t>(*next)));
}

void SdlInputTranslator::Flush(std::vector<BackendEvent>& out) {
    if (!heldKeyDown_) return;
    out.push_back(*heldKeyDown_);
    heldKeyDown_.reset();
}

void SdlInputTranslator::TranslateMotion(const SDL_MouseMotionEvent& motion,
                                         std::vector<BackendEvent>& out) {
    pointer_ = ClampToFrame(motion.x, motion.y, frameWidth_, frameHeight_);
    buttons_ = HeldButtonsFromSdl(motion.state);
    out.push_back(BackendEvent::PointerMoved(pointer_, buttons_, modifiers_));
}

void SdlInputTranslator::TranslateButton(const SDL_MouseButtonEvent& button,
                                         std::vector<BackendEvent>& out) {
    PointerButton which = PointerButton::Left;
    uint8_t bit = kLeftHeld;
    if (button.button == SDL_BUTTON_RIGHT) {
        which = PointerButton::Right;
        bit = kRightHeld;
    } else if (button.button != SDL_BUTTON_LEFT) {
        return; // the engine knows two buttons
    }
    const bool down = button.type == SDL_MOUSEBUTTONDOWN;
    pointer_ = ClampToFrame(button.x, button.y, frameWidth_, frameHeight_);
    buttons_ = down ? (buttons_ | bit) : (buttons_ & ~bit);
    out.push_back(BackendEvent::Button(which, down, pointer_, buttons_, modifiers_));
}

void SdlInputTranslator::TranslateWheel(const SDL_MouseWheelEvent& wheel,
                                        std::vector<BackendEvent>& out) {
    const float sign = wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
    // A smooth wheel reports parts of a notch; they add up to whole notches here.
    const float scrolled = wheel.preciseY != 0.0f ? wheel.preciseY : static_cast<float>(wheel.y);
    wheelRemainder_ += sign * scrolled;
    const float whole = std::trunc(wheelRemainder_);
    wheelRemainder_ -= whole;
    if (whole == 0.0f) return;
    out.push_back(BackendEvent::Wheel(static_cast<int>(whole), pointer_, buttons_, modifiers_));
}

void SdlInputTranslator::TranslateWindowEvent(const SDL_WindowEvent& window,
                                              std::vector<BackendEvent>& out) {
    switch (window.event) {
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        Focus(true, out);
        break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
        Focus(false, out);
        break;
    case SDL_WINDOWEVENT_CLOSE:
        Close(out);
        break;
    default:
        break;
    }
}

void SdlInputTranslator::Focus(bool gained, std::vector<BackendEvent>& out) {
    // SDL may repeat a focus event (a fullscreen window is shown, then raised); the engine
    // hears only the changes.
    if (gained == active_) return;
    active_ = gained;
    out.push_back(BackendEvent::Focus(gained));
}

void SdlInputTranslator::Close(std::vector<BackendEvent>& out) {
    // A close comes as a window event and again as a quit event; the window goes once.
    if (closed_) return;
    closed_ = true;
    out.push_back(BackendEvent::CloseRequested());
}
