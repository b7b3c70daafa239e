// A click belongs to the screen it was made on. When a press or a release closes that screen
// (a name that opens a mission, CREATE, YES), the rest of the click is not handed to the screen
// that shows next, and neither is the second half of a double click: a press of the same
// button within the double-click time of the closing click's press and near it, with its
// release. The next press after that reaches the new screen as usual.
#pragma once

#include <cstdint>
#include <functional>

// Hands a press (`down`) or a release of pointer button `button` (1 left, 2 right), made at
// (x, y) at `madeAtMs` of MsTimer (when it arrived, not when its turn came), to the current
// screen by calling `deliver`, or drops it. Nested pumps inside `deliver` may call it again.
void DeliverPointerButton(int button, bool down, int x, int y, uint32_t madeAtMs,
                          const std::function<void()>& deliver);
// Forgets the click that closed a screen (unit initialisation, tests).
void ResetClickGuard();
