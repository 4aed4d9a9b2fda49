/*
 * Decides from a click's button, modifier keys and user gesture whether a link opens elsewhere.
 */
#include "platform/shell/link_opening.hpp"

namespace platform::shell {

bool asks_to_open_elsewhere(const LinkClick& click) {
    return click.user_gesture && click.mouse_button == 1 && !click.meta && !click.alt &&
           (click.new_window || click.ctrl || click.shift);
}

}  // namespace platform::shell
