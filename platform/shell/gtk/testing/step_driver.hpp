#pragma once

// Plays a list of steps against the shell's main window, for tests of the real window. Steps, one
// a line ("#" starts a comment):
//   wait <expression>         evaluate in the page until it is true (guarded)
//   await <function body>     run as an async function in the page; it must resolve with true
//   print <expression>        print "RESULT <json>" on standard output
//   title <text>              the window's title must be <text>
//   size <width> <height>     the view's size must be this
//   screenshot <path>         save the window as a PNG
//   click <selector> [ctrl|shift]  a real primary-button click (xdotool) on the element's centre
//   say <text>                print <text> on standard output
//   wait-opened <n>           wait until <n> links have been handed to the opener (note_opened)
//   no-drop-target            neither the window nor the view takes dropped files
//   load <address>            ask the view to load the address, as native code would
//   dialog <title>            wait for a message dialog with this title, print "DIALOG <text>"
//                             ("MARKUP" when it reads its text as markup), and answer it
//   crash                     end the web process
//   close                     close the window as its close button does
//   hold                      stop playing steps; the process goes on
//   <verb> <rest>             a step of the caller's own (`custom`)
// A failing step prints "FAIL <step>: <reason>" and ends the process with status 3.

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace platform::shell::gtk {
struct NativeWindow;
}

namespace platform::shell::gtk::testing {

using CustomSteps = std::map<std::string, std::function<void(const std::string& rest)>>;

// Starts playing `steps` on the main loop once the window exists; never returns control.
void play_steps(NativeWindow& window, std::vector<std::string> steps, CustomSteps custom);

// Counts a link handed to the opener, for "wait-opened".
void note_opened();

// Prints `line` on standard output at once.
void say(const std::string& line);

// The steps of `path`, without blank and comment lines; `$NAME` replaced by `variables`' values.
std::vector<std::string> read_steps(const std::string& path,
                                    const std::map<std::string, std::string>& variables);

}  // namespace platform::shell::gtk::testing
