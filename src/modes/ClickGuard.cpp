// Keeping a click, and the double click it may be half of, on the screen it was made on.
#include "modes/ClickGuard.h"

#include <cstdlib>
#include <optional>

#include "modes/UModes.h"
#include "platform/Backend.h"

namespace {
constexpr int kButtons = 2;

struct tPress {
    int button = 0;
    int x = 0;
    int y = 0;
    uint32_t madeAtMs = 0;
};

// The last press handed to a screen, and the press of the click that closed one since (the
// first half of a possible double click).
std::optional<tPress> lastPress;
std::optional<tPress> closingPress;
// A button whose press was kept from the screen shown now: its release goes with it.
bool releaseDropped[kButtons + 1] = {};

bool CompletesDoubleClick(const tPress& first, int button, int x, int y, uint32_t madeAtMs) {
    const DoubleClickLimits limits = CurrentBackend().DoubleClick();
    return button == first.button && madeAtMs - first.madeAtMs < limits.timeMs &&
           std::abs(x - first.x) <= limits.radius && std::abs(y - first.y) <= limits.radius;
}

void DeliverPress(int button, int x, int y, uint32_t madeAtMs,
                  const std::function<void()>& deliver) {
    const std::optional<tPress> first = closingPress;
    closingPress.reset();
    if (first && CompletesDoubleClick(*first, button, x, y, madeAtMs)) {
        releaseDropped[button] = true;
        return;
    }
    releaseDropped[button] = false;
    const tPress press{button, x, y, madeAtMs};
    lastPress = press;
    const tmode* before = CurrentMode();
    deliver();
    if (CurrentMode() != before) {
        // The press itself closed its screen (a notice that any click closes).
        closingPress = press;
        releaseDropped[button] = true;
    }
}

void DeliverRelease(int button, const std::function<void()>& deliver) {
    if (releaseDropped[button]) {
        releaseDropped[button] = false;
        return;
    }
    const tmode* before = CurrentMode();
    deliver();
    if (CurrentMode() != before && lastPress && lastPress->button == button)
        closingPress = lastPress;
}
} // namespace

void DeliverPointerButton(int button, bool down, int x, int y, uint32_t madeAtMs,
                          const std::function<void()>& deliver) {
    if (button < 1 || button > kButtons) {
        deliver();
        return;
    }
    if (down)
        DeliverPress(button, x, y, madeAtMs, deliver);
    else
        DeliverRelease(button, deliver);
}

void ResetClickGuard() {
    lastPress.reset();
    closingPress.reset();
    for (bool& dropped : releaseDropped)
        dropped = false;
}
