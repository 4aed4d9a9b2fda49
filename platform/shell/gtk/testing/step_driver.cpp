/*
 * Plays a scripted list of steps against the shell's main window on the GTK main loop, printing
 * results and failures on standard output. A single heap-allocated Driver owns the steps and the
 * index of the next one, and each step ends by scheduling the next play through a one-shot
 * timeout, so steps run strictly one after another. Checks that depend on the page run its
 * JavaScript through WebKit's asynchronous calls and continue in a callback, while a step that is
 * not ready yet retries every 50 ms until its 60-second guard runs out. Any failed check ends the
 * process at once with status 3.
 */
#include "platform/shell/gtk/testing/step_driver.hpp"

#include "platform/shell/gtk/native_window.hpp"

#include <gdk/gdkx.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace platform::shell::gtk::testing {

namespace {

using Clock = std::chrono::steady_clock;
// Counted from when the current step started, so a "wait" step retries about 1200 times at 50 ms
// before it fails.
constexpr auto kWaitGuard = std::chrono::seconds(60);
constexpr guint kRetryMillis = 50;

// Being atomic, it can be incremented by note_opened from another thread and read here without a
// lock.
std::atomic<unsigned long> opened_count{0};

// _exit skips destructors and atexit handlers but does not flush stdio, so every stream is flushed
// first to keep the FAIL line.
[[noreturn]] void fail(const std::string& step, const std::string& reason) {
    say("FAIL " + step + ": " + reason);
    std::fflush(nullptr);
    ::_exit(3);
}

// Returns JavaScript's undefined as the word "undefined"; when jsc_value_to_json gives no text, it
// returns "null".
std::string to_json(JSCValue* value) {
    if (jsc_value_is_undefined(value)) {
        return "undefined";
    }
    char* json = jsc_value_to_json(value, 0);
    std::string text = json ? json : "null";
    g_free(json);
    return text;
}

class Driver {
  public:
    Driver(NativeWindow native, std::vector<std::string> steps, CustomSteps custom)
        : steps_(std::move(steps)), custom_(std::move(custom)), native_(native) {
        // Clearing the copy on destroy makes the next play fail with "the window is gone" instead
        // of touching freed widgets; the pointer stays valid because the Driver is never deleted.
        g_signal_connect(native_.window, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer self) {
                             static_cast<Driver*>(self)->native_ = {};
                         }),
                         this);
        step_started_ = Clock::now();
        schedule(0);
    }

  private:
    const std::string& step() const { return steps_[next_]; }

    // A zero delay runs on a later main-loop turn rather than re-entering play, and returning
    // G_SOURCE_REMOVE makes each timeout fire once.
    void schedule(guint millis) {
        g_timeout_add(
            millis,
            [](gpointer self) -> gboolean {
                static_cast<Driver*>(self)->play();
                return G_SOURCE_REMOVE;
            },
            this);
    }

    void advance() {
        ++next_;
        step_started_ = Clock::now();
        schedule(0);
    }

    void retry_or_fail(const std::string& reason) {
        if (Clock::now() - step_started_ > kWaitGuard) {
            fail(step(), reason);
        }
        schedule(kRetryMillis);
    }

    // Once next_ reaches the end, nothing schedules play again, so the driver goes idle while the
    // process keeps running.
    void play() {
        if (next_ >= steps_.size()) {
            return;
        }
        if (!native_.window) {
            fail(step(), "the window is gone");
        }
        // The first word is the verb and the rest of the line after its leading spaces is the
        // argument, so "click #go ctrl" gives verb "click" and rest "#go ctrl".
        std::istringstream words(step());
        std::string verb;
        words >> verb;
        std::string rest;
        std::getline(words >> std::ws, rest);

        if (verb == "wait") {
            evaluate(rest, [this](JSCValue* value) {
                // Only a real boolean true ends the wait; a truthy number or string keeps
                // retrying.
                if (value && jsc_value_is_boolean(value) && jsc_value_to_boolean(value)) {
                    advance();
                } else {
                    retry_or_fail("still " + (value ? to_json(value) : std::string("no value")));
                }
            });
        } else if (verb == "await") {
            call_async(rest, [this](JSCValue* value) {
                if (!value || !jsc_value_is_boolean(value) || !jsc_value_to_boolean(value)) {
                    fail(step(), "resolved with " + (value ? to_json(value) : "an error"));
                }
                advance();
            });
        } else if (verb == "print") {
            evaluate(rest, [this](JSCValue* value) {
                say("RESULT " + (value ? to_json(value) : std::string("(error)")));
                advance();
            });
        } else if (verb == "title") {
            const std::string title = gtk_window_get_title(native_.window);
            if (title != rest) {
                fail(step(), "the title is \"" + title + "\"");
            }
            advance();
        } else if (verb == "size") {
            // Compared as exact text, so "size 800 600" passes only when rest has a single space,
            // while "800  600" fails even for an 800 by 600 view.
            const std::string size =
                std::to_string(gtk_widget_get_allocated_width(GTK_WIDGET(native_.view))) + " " +
                std::to_string(gtk_widget_get_allocated_height(GTK_WIDGET(native_.view)));
            if (size != rest) {
                fail(step(), "the view is " + size);
            }
            advance();
        } else if (verb == "screenshot") {
            // What the page last rendered reaches the window a frame or two later.
            call_async(
                "await new Promise((r) => requestAnimationFrame(() => "
                "requestAnimationFrame(r))); return true;",
                [this, rest](JSCValue*) {
                    // Stored in a field because the timeout callback below receives only the
                    // driver pointer; the extra 100 ms lets the rendered frames reach the window.
                    screenshot_path_ = rest;
                    g_timeout_add(
                        100,
                        [](gpointer self) -> gboolean {
                            auto* driver = static_cast<Driver*>(self);
                            driver->screenshot(driver->screenshot_path_);
                            driver->advance();
                            return G_SOURCE_REMOVE;
                        },
                        this);
                });
        } else if (verb == "click") {
            click(rest);
        } else if (verb == "say") {
            say(rest);
            advance();
        } else if (verb == "wait-opened") {
            if (opened_count.load() >= std::stoul(rest)) {
                advance();
            } else {
                retry_or_fail(std::to_string(opened_count.load()) + " opened");
            }
        } else if (verb == "no-drop-target") {
            if (gtk_drag_dest_get_target_list(GTK_WIDGET(native_.view))) {
                fail(step(), "the view is a drop target");
            }
            if (gtk_drag_dest_get_target_list(GTK_WIDGET(native_.window))) {
                fail(step(), "the window is a drop target");
            }
            advance();
        } else if (verb == "load") {
            webkit_web_view_load_uri(native_.view, rest.c_str());
            advance();
        } else if (verb == "dialog") {
            if (GtkWidget* dialog = find_dialog(rest)) {
                gchar* text = nullptr;
                gboolean markup = FALSE;
                g_object_get(dialog, "text", &text, "use-markup", &markup, nullptr);
                say(std::string(markup ? "MARKUP " : "DIALOG ") + (text ? text : ""));
                g_free(text);
                gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
                advance();
            } else {
                retry_or_fail("no dialog");
            }
        } else if (verb == "crash") {
            webkit_web_view_terminate_web_process(native_.view);
            advance();
        } else if (verb == "close") {
            // The index moves past this step, but nothing schedules another play, so no step after
            // "close" is played.
            ++next_;
            gtk_window_close(native_.window);
        } else if (verb == "hold") {
            // Jumping to the end makes play return at once on any later call.
            next_ = steps_.size();
        } else if (const auto own = custom_.find(verb); own != custom_.end()) {
            own->second(rest);
            advance();
        } else {
            fail(step(), "unknown step");
        }
    }

    // When several visible message dialogs share the title, the last one in the toplevel list is
    // returned; g_list_free releases only the list, not the windows.
    static GtkWidget* find_dialog(const std::string& title) {
        GList* toplevels = gtk_window_list_toplevels();
        GtkWidget* found = nullptr;
        for (GList* item = toplevels; item; item = item->next) {
            auto* window = GTK_WINDOW(item->data);
            const char* shown = gtk_window_get_title(window);
            if (GTK_IS_MESSAGE_DIALOG(window) && gtk_widget_get_visible(GTK_WIDGET(window)) &&
                shown && title == shown) {
                found = GTK_WIDGET(window);
            }
        }
        g_list_free(toplevels);
        return found;
    }

    // `then` gets the value, or null when the script failed.
    template <class Then>
    static void finish(GObject* view, GAsyncResult* result, gpointer data, bool async) {
        // `data` is the heap copy made by evaluate or call_async; it is deleted here after one
        // call, and the value is unreferenced right after `then` returns, so `then` must not keep
        // it.
        auto* then = static_cast<Then*>(data);
        GError* error = nullptr;
        JSCValue* value = async ? webkit_web_view_call_async_javascript_function_finish(
                                      WEBKIT_WEB_VIEW(view), result, &error)
                                : webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view),
                                                                             result, &error);
        // The error is printed and `then` still runs, receiving the null value, so each step
        // decides for itself what a failed script means.
        if (error) {
            say("SCRIPT ERROR " + std::string(error->message));
            g_clear_error(&error);
        }
        (*then)(value);
        if (value) {
            g_object_unref(value);
        }
        delete then;
    }

    template <class Then>
    void evaluate(const std::string& script, Then then) {
        // The nulls leave out a world name, a source address and a cancellable, so the script runs
        // in the page's default world and cannot be cancelled.
        webkit_web_view_evaluate_javascript(
            native_.view, script.c_str(), -1, nullptr, nullptr, nullptr,
            [](GObject* view, GAsyncResult* result, gpointer data) {
                finish<Then>(view, result, data, false);
            },
            new Then(std::move(then)));
    }

    template <class Then>
    void call_async(const std::string& body, Then then) {
        // The body runs as an async function: its returned promise is awaited, so `value` is what
        // the promise resolved with.
        webkit_web_view_call_async_javascript_function(
            native_.view, body.c_str(), -1, nullptr, nullptr, nullptr, nullptr,
            [](GObject* view, GAsyncResult* result, gpointer data) {
                finish<Then>(view, result, data, true);
            },
            new Then(std::move(then)));
    }

    // Captures the whole window from its top-left corner at its current size and writes it as PNG.
    void screenshot(const std::string& path) {
        GdkWindow* window = gtk_widget_get_window(GTK_WIDGET(native_.window));
        GdkPixbuf* pixbuf = gdk_pixbuf_get_from_window(window, 0, 0, gdk_window_get_width(window),
                                                       gdk_window_get_height(window));
        GError* error = nullptr;
        if (!pixbuf || !gdk_pixbuf_save(pixbuf, path.c_str(), "png", &error, nullptr)) {
            fail(step(), error ? error->message : "no picture of the window");
        }
        g_object_unref(pixbuf);
        say("SCREENSHOT " + path);
    }

    // A real click through the X server, so that the view sees the user's own gesture.
    void click(const std::string& arguments) {
        std::istringstream words(arguments);
        std::string selector, modifier;
        words >> selector >> modifier;
        // The selector is spliced into a single-quoted string, and the result is the element's
        // centre in page coordinates, rounded to whole pixels.
        const std::string where = "(() => { const r = document.querySelector('" + selector +
                                  "').getBoundingClientRect(); return [Math.round(r.x + r.width "
                                  "/ 2), Math.round(r.y + r.height / 2)]; })()";
        evaluate(where, [this, modifier](JSCValue* centre) {
            if (!centre || !jsc_value_is_array(centre)) {
                fail(step(), "no such element");
            }
            JSCValue* x = jsc_value_object_get_property_at_index(centre, 0);
            JSCValue* y = jsc_value_object_get_property_at_index(centre, 1);
            std::vector<std::string> argv = {
                "xdotool",
                "mousemove",
                "--sync",
                "--window",
                std::to_string(GDK_WINDOW_XID(gtk_widget_get_window(GTK_WIDGET(native_.window)))),
                std::to_string(jsc_value_to_int32(x)),
                std::to_string(jsc_value_to_int32(y))};
            g_object_unref(x);
            g_object_unref(y);
            // Only "ctrl" or "shift" are pressed around the click; any other second word is
            // ignored, so "click #a ctrl" runs mousemove --sync --window <id> x y keydown ctrl
            // click 1 keyup ctrl.
            const bool held = modifier == "ctrl" || modifier == "shift";
            if (held) {
                argv.insert(argv.end(), {"keydown", modifier});
            }
            argv.insert(argv.end(), {"click", "1"});
            if (held) {
                argv.insert(argv.end(), {"keyup", modifier});
            }
            std::vector<char*> args;
            for (auto& arg : argv) {
                // The pointers come from argv's own strings, which stay alive until after
                // g_spawn_async has copied them.
                args.push_back(arg.data());
            }
            args.push_back(nullptr);
            GError* error = nullptr;
            // The spawn does not wait for xdotool to finish, so the step advances before the click
            // lands; a following "wait" has to check its effect.
            if (!g_spawn_async(nullptr, args.data(), nullptr, G_SPAWN_SEARCH_PATH, nullptr, nullptr,
                               nullptr, &error)) {
                fail(step(), error ? error->message : "xdotool did not start");
            }
            advance();
        });
    }

    std::vector<std::string> steps_;
    CustomSteps custom_;
    // Index of the step to play next; step() reads it, so it must stay below steps_.size()
    // whenever play gets past its first check.
    std::size_t next_ = 0;
    Clock::time_point step_started_{};
    std::string screenshot_path_;
    // A copy of the window's pointers, cleared by the destroy handler.
    NativeWindow native_;
};

std::string replace_all(std::string text, const std::string& from, const std::string& to) {
    // The search resumes after the inserted text, so a replacement that contains `from` is not
    // expanded again.
    for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
    return text;
}

}  // namespace

void play_steps(NativeWindow& window, std::vector<std::string> steps, CustomSteps custom) {
    // Lives as long as the process: the window's signals refer to it.
    new Driver(window, std::move(steps), std::move(custom));
}

void note_opened() {
    ++opened_count;
}

void say(const std::string& line) {
    std::fputs((line + "\n").c_str(), stdout);
    std::fflush(stdout);
}

std::vector<std::string> read_steps(const std::string& path,
                                    const std::map<std::string, std::string>& variables) {
    std::ifstream in(path);
    if (!in) {
        // Status 2 tells an unreadable steps file apart from a failed step, which exits with 3.
        say("cannot read the steps file " + path);
        ::_exit(2);
    }
    std::vector<std::string> steps;
    for (std::string line; std::getline(in, line);) {
        // Only a "#" in the first column marks a comment; an indented "#" line is kept as a step.
        if (line.empty() || line[0] == '#') {
            continue;
        }
        // Names are applied in the map's sorted order, so with variables A and AB the text "$AB"
        // is rewritten by "$A" first.
        for (const auto& [name, value] : variables) {
            line = replace_all(line, "$" + name, value);
        }
        steps.push_back(line);
    }
    return steps;
}

}  // namespace platform::shell::gtk::testing
