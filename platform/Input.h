// Input from the screen (or zento), delivered to a top-level window of this
// process on its own thread, as the handheld's input system would:
//
//   pen      to the window under the pen (pop-ups first, newest on top;
//            children before their parent, later siblings on top), or to
//            the window capturing the pen; posted as WM_LBUTTONDOWN (or
//            WM_LBUTTONDBLCLK for a second tap in the same place within
//            500 ms), WM_MOUSEMOVE and WM_LBUTTONUP with client coordinates.
//            A disabled window takes the tap and does nothing with it, so a
//            window behind a modal pop-up (whose owner is disabled) gets
//            nothing; a tap outside an open menu closes it.
//   keys     to the focused window of the thread when it is in this window
//            or its pop-ups, else to the newest enabled pop-up or the window
//            itself: WM_KEYDOWN, WM_KEYUP and WM_CHAR (one per UTF-16 unit).
//   Back     the hardware Back key: WM_HOTKEY to the window when its shown
//            menu bar overrides it, otherwise Escape to the focused window.
//
// Everything is posted, so that the window's own loop translates
// accelerators and runs dialogs as it would for real input.
#pragma once

#include "platform/Window.h"

#include <string>

namespace platform {

enum class InputKind : uint32_t { PenDown = 1, PenMove, PenUp, KeyDown, KeyUp, Character, Back };

struct InputEvent {
    InputKind kind = InputKind::PenDown;
    Point point;      // pen: screen pixels
    uint32_t key = 0; // keys: the virtual key; Character: the UTF-16 unit
};

// False when the window is no top-level window of this process or nothing
// there could take the input.
bool deliverInput(WindowHandle topLevel, const InputEvent&);

// The window under a point of the screen, as the pen finds it; 0 for none.
WindowHandle windowAtPoint(WindowHandle topLevel, Point);

} // namespace platform
