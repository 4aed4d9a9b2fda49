/*
 * Checks asks_to_open_elsewhere, which decides from a LinkClick whether a link leaves the app's
 * window. It accepts only a user-gesture click with button 1 that asks for a new window or is held
 * with ctrl or shift.
 */
#include "platform/shell/link_opening.hpp"

#include <gtest/gtest.h>

namespace platform::shell::tests {
namespace {

TEST(LinkOpeningTest, OnlyTheUsersOwnRequestOfAnotherWindowLeavesTheWindow) {
    struct Case {
        const char* what;
        LinkClick click;
        bool leaves;
    };
    // Meta or alt spoil an otherwise accepted click, and button 2 or no button is refused even
    // with new_window. A click without user_gesture, such as one opened by script, is refused as
    // well.
    const Case cases[] = {
        {"target _blank", {.mouse_button = 1, .new_window = true, .user_gesture = true}, true},
        {"ctrl-click", {.mouse_button = 1, .ctrl = true, .user_gesture = true}, true},
        {"shift-click", {.mouse_button = 1, .shift = true, .user_gesture = true}, true},
        {"plain click stays refused", {.mouse_button = 1, .user_gesture = true}, false},
        {"middle button", {.mouse_button = 2, .new_window = true, .user_gesture = true}, false},
        {"with meta",
         {.mouse_button = 1, .meta = true, .new_window = true, .user_gesture = true},
         false},
        {"with alt", {.mouse_button = 1, .ctrl = true, .alt = true, .user_gesture = true}, false},
        {"opened by script", {.mouse_button = 1, .new_window = true}, false},
        {"no mouse button", {.new_window = true, .user_gesture = true}, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(asks_to_open_elsewhere(c.click), c.leaves) << c.what;
    }
}

}  // namespace
}  // namespace platform::shell::tests
