#pragma once

// Which navigations of the page leave the window for the system's default handler. The page is
// our own and stays our own: every navigation away from it is refused in the window, and only a
// link the user asked to open elsewhere is handed on, when its address is in the opener's scope
// (check_opener_url).

namespace platform::shell {

struct LinkClick {
    // 1 is the primary button; 0 when no mouse button took part.
    unsigned mouse_button = 0;
    bool ctrl = false;
    bool shift = false;
    bool meta = false;
    bool alt = false;
    // The link asked for a new window (target "_blank").
    bool new_window = false;
    // A click by the user, as opposed to a navigation the page made by script.
    bool user_gesture = false;
};

// A primary-button click by the user, without Meta or Alt, on a link that asks for a new window
// or with Ctrl or Shift held.
bool asks_to_open_elsewhere(const LinkClick& click);

}  // namespace platform::shell
