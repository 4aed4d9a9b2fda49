/*
 * Hosts a single GTK window holding a WebKit view that loads the application's pages from its own
 * scheme, served from the configured assets. An injected script gives the page its bridge, page
 * messages pass to receive_page_message, and the outbox's batches go back by JavaScript
 * evaluation, one at a time. The view stays on its own origin. Other links go to open_url only
 * when the click asks for it and the access rules allow it, and downloads, new windows and file
 * drops are refused. open_main_window builds everything, and the main loop then runs these
 * callbacks until quit.
 */
#include "platform/shell/gtk/shell.hpp"

#include "platform/log/log.hpp"
#include "platform/shell/asset_table.hpp"
#include "platform/shell/gtk/bridge_script.hpp"
#include "platform/shell/gtk/native_window.hpp"
#include "platform/shell/link_opening.hpp"

#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <future>
#include <memory>
#include <mutex>
#include <optional>

namespace platform::shell::gtk {

namespace {

// Requires the origin followed by '/'. The bare origin, or an address whose host merely starts
// with the origin's text, fails because the next character is not a slash.
bool is_own_page(std::string_view uri) {
    return uri.starts_with(kPageOrigin) && uri.size() > kPageOrigin.size() &&
           uri[kPageOrigin.size()] == '/';
}

// WebKit getters can return null. Turning null into "" makes is_own_page reject that address
// instead of handing a null to std::string.
std::string text_or_empty(const char* text) {
    return text ? std::string(text) : std::string();
}

}  // namespace

struct Shell::Impl {
    // The Window handed out by Shell::window. It reaches the toolkit window through the Impl, so
    // after on_destroy clears native it reports the window as closed.
    class MainWindow final : public Window {
      public:
        explicit MainWindow(Impl& shell) : shell_(shell) {}
        platform::Result<void, std::string> set_title(std::string_view title) override {
            if (!shell_.native.window) {
                return platform::err(std::string("the window is closed"));
            }
            gtk_window_set_title(shell_.native.window, std::string(title).c_str());
            return {};
        }

      private:
        Impl& shell_;
    };

    // The page works through one batch at a time. Handing it a batch on every turn of the main
    // loop lets a page that renders slower than the messages come fall behind without bound, the
    // batches waiting in the web process, where nothing can merge them; while one is under way,
    // whatever comes meanwhile waits in the outbox and goes as the next batch, so a busy page gets
    // fewer, larger batches and renders the newest values. Main thread only.
    struct Delivery {
        // Used by on_batch_evaluated to start the next batch; the weak pointer in PendingBatch
        // guards it.
        Impl* shell;
        // True from the start of an evaluation until its callback runs for the same page, or until
        // reset_page.
        bool in_flight = false;
        // A new page starts afresh: an evaluation left over from the old one does not hold it up.
        std::uint64_t page = 0;
    };

    // What an evaluation's callback needs; it may come after the shell is gone.
    struct PendingBatch {
        // Impl owns the only strong reference. After the shell is destroyed, lock() yields null
        // and the callback does nothing.
        std::weak_ptr<Delivery> delivery;
        // The page generation when the batch was sent, compared against Delivery::page when the
        // evaluation ends.
        std::uint64_t page;
    };

    // The outbox's callback captures this, and can run from any thread whenever the outbox wants a
    // flush.
    explicit Impl(ShellOptions shell_options) : options(std::move(shell_options)) {
        if (!options.open_url) {
            options.open_url = open_with_default_handler;
        }
        outbox = std::make_shared<PageOutbox>([this] { schedule_flush(); });
    }

    ShellOptions options;
    std::shared_ptr<PageOutbox> outbox;
    NativeWindow native;
    MainWindow main_window{*this};
    std::optional<PageCallRoute> route;
    // Created here and unreferenced in ~Shell. run_loop and quit act on it.
    GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
    // Atomic because show_error_dialog and the outbox callback may run off the main thread, while
    // on_destroy sets it on the main thread.
    std::atomic<bool> closed{false};
    std::atomic<bool> dialog_requested{false};
    // Shared so that pending evaluations can hold a weak reference that outlives neither the shell
    // nor a page change.
    std::shared_ptr<Delivery> delivery = std::make_shared<Delivery>(Delivery{this});

    // For a start_page of "index.html" this gives kPageOrigin + "/index.html", which is_own_page
    // accepts.
    std::string start_address() const {
        return std::string(kPageOrigin) + "/" + std::string(options.window.start_page);
    }

    // Any thread: one flush per batch, on a later turn of the main loop.
    void schedule_flush() { g_idle_add_full(G_PRIORITY_DEFAULT, &Impl::flush, this, nullptr); }

    // Returns G_SOURCE_REMOVE, so each schedule_flush leads to exactly one deliver_batch call.
    static gboolean flush(gpointer data) {
        static_cast<Impl*>(data)->deliver_batch();
        return G_SOURCE_REMOVE;
    }

    // Three cases keep the outbox's batch waiting: no view yet, an evaluation in progress, or
    // nothing queued.
    void deliver_batch() {
        if (!native.view) {
            // Kept until the view exists; opening the window flushes.
            return;
        }
        if (delivery->in_flight) {
            // The evaluation under way flushes again when it ends.
            return;
        }
        // The batch is taken before closed is checked, so after the window closes, pending
        // messages are dropped rather than evaluated.
        if (auto script = outbox->take_batch(); script && !closed) {
            delivery->in_flight = true;
            // The PendingBatch allocated here is owned by the callback, which frees it.
            webkit_web_view_evaluate_javascript(
                native.view, script->data(), static_cast<gssize>(script->size()), nullptr, nullptr,
                nullptr, &Impl::on_batch_evaluated, new PendingBatch{delivery, delivery->page});
        }
    }

    // Ends one evaluation. If the page is still the one it was sent to, it clears in_flight and
    // flushes whatever queued meanwhile as the next batch. Example: a batch sent at page 3, then a
    // load commits (page becomes 4 and in_flight is cleared). When the old callback arrives, it
    // sees 3 != 4 and leaves the new page's delivery alone.
    static void on_batch_evaluated(GObject* view, GAsyncResult* result, gpointer data) {
        const std::unique_ptr<PendingBatch> batch(static_cast<PendingBatch*>(data));
        GError* error = nullptr;
        if (JSCValue* value =
                webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, &error)) {
            g_object_unref(value);
        }
        if (error) {
            // A page that is going away, or one without the bridge; its replacement starts afresh.
            g_error_free(error);
        }
        // Checked only after the result is released, so the GLib objects are freed even when the
        // shell is gone.
        const auto delivery = batch->delivery.lock();
        if (!delivery || delivery->page != batch->page) {
            return;
        }
        delivery->in_flight = false;
        delivery->shell->deliver_batch();
    }

    // Main thread: the page in the view is gone or replaced.
    void reset_page() {
        // The outbox drops what was queued for the old document. The generation bump makes any
        // evaluation still running for it stale.
        outbox->reset_page();
        ++delivery->page;
        delivery->in_flight = false;
    }

    // Answers requests for our scheme from options.assets. Anything else gets a not-found error,
    // including other addresses and every request when assets are unset. An empty path is served
    // as "/".
    static void serve_asset(WebKitURISchemeRequest* request, gpointer data) {
        auto& self = *static_cast<Impl*>(data);
        const std::string uri = text_or_empty(webkit_uri_scheme_request_get_uri(request));
        const char* path = webkit_uri_scheme_request_get_path(request);
        auto served = is_own_page(uri) && self.options.assets
                          ? self.options.assets->serve(path && *path ? path : "/")
                          : platform::Result<ServedAsset, std::string>(
                                platform::err(std::string("not one of our pages")));
        if (!served) {
            GError* error = g_error_new(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "%s: %s", uri.c_str(),
                                        served.error().c_str());
            webkit_uri_scheme_request_finish_error(request, error);
            g_error_free(error);
            return;
        }
        // Read before the move below empties served->body.
        const auto size = static_cast<gint64>(served->body.size());
        // The body moves to the heap, and the GBytes free function deletes it when WebKit has
        // finished with the bytes.
        auto* body = new std::string(std::move(served->body));
        GBytes* bytes = g_bytes_new_with_free_func(
            body->data(), body->size(),
            [](gpointer owned) { delete static_cast<std::string*>(owned); }, body);
        GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
        WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, size);
        webkit_uri_scheme_response_set_content_type(response,
                                                    std::string(served->content_type).c_str());
        webkit_uri_scheme_response_set_status(response, 200, nullptr);
        webkit_uri_scheme_request_finish_with_response(request, response);
        g_object_unref(response);
        g_object_unref(stream);
        g_bytes_unref(bytes);
    }

    // Drops a message from the page unless the shell is open, the view exists, and the route was
    // set by open. The message must also come while the view shows one of our pages, and be a
    // string. A null conversion is passed on as an empty text.
    static void on_script_message(WebKitUserContentManager*, WebKitJavascriptResult* result,
                                  gpointer data) {
        auto& self = *static_cast<Impl*>(data);
        if (self.closed || !self.native.view || !self.route) {
            return;
        }
        const std::string uri = text_or_empty(webkit_web_view_get_uri(self.native.view));
        if (!is_own_page(uri)) {
            log::warn("Refused a page message from another address", {log::text("uri", uri)});
            return;
        }
        JSCValue* value = webkit_javascript_result_get_js_value(result);
        if (!jsc_value_is_string(value)) {
            log::warn("Refused a page message that is not a text");
            return;
        }
        char* text = jsc_value_to_string(value);
        receive_page_message(self.outbox, *self.route, text ? std::string_view(text) : "");
        g_free(text);
    }

    // Returns FALSE for other decision types, which leaves them to WebKit's default. Same-frame
    // navigation to our own pages is allowed. Everything else is ignored, including a new window
    // for our own page, and at most it is opened outside the window.
    static gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                                     WebKitPolicyDecisionType type, gpointer data) {
        auto& self = *static_cast<Impl*>(data);
        if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION &&
            type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
            return FALSE;
        }
        auto* navigation = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
        WebKitNavigationAction* action =
            webkit_navigation_policy_decision_get_navigation_action(navigation);
        const std::string uri =
            text_or_empty(webkit_uri_request_get_uri(webkit_navigation_action_get_request(action)));
        const bool new_window = type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION;
        if (!new_window && is_own_page(uri)) {
            webkit_policy_decision_use(decision);
            return TRUE;
        }
        // Meta and Super both count as meta. MOD1 is taken as Alt.
        const guint modifiers = webkit_navigation_action_get_modifiers(action);
        const LinkClick click{
            .mouse_button = webkit_navigation_action_get_mouse_button(action),
            .ctrl = (modifiers & GDK_CONTROL_MASK) != 0,
            .shift = (modifiers & GDK_SHIFT_MASK) != 0,
            .meta = (modifiers & (GDK_META_MASK | GDK_SUPER_MASK)) != 0,
            .alt = (modifiers & GDK_MOD1_MASK) != 0,
            .new_window = new_window,
            .user_gesture = webkit_navigation_action_get_navigation_type(action) ==
                                WEBKIT_NAVIGATION_TYPE_LINK_CLICKED &&
                            webkit_navigation_action_is_user_gesture(action),
        };
        // Ignored before deciding about external opening, so the view never follows the link
        // whatever happens next.
        webkit_policy_decision_ignore(decision);
        if (asks_to_open_elsewhere(click) && self.options.access &&
            check_opener_url(*self.options.access, uri)) {
            log::info("Opening a link outside the window", {log::text("url", uri)});
            self.options.open_url(uri);
        } else {
            log::warn(
                new_window ? "Refused a new window" : "Refused a navigation away from the page",
                {log::text("url", uri)});
        }
        return TRUE;
    }

    // Logs the request's address, then cancels.
    static void on_download_started(WebKitWebContext*, WebKitDownload* download, gpointer) {
        // Nothing of the page is saved to disk: a download (from the context menu of a link,
        // say) is cancelled before it writes anything.
        log::warn("Refused a download",
                  {log::text("url", text_or_empty(webkit_uri_request_get_uri(
                                        webkit_download_get_request(download))))});
        webkit_download_cancel(download);
    }

    // Returning null tells WebKit no view was created for the request.
    static GtkWidget* on_create(WebKitWebView*, WebKitNavigationAction*, gpointer) {
        // The page has one window; a request that got past the policy gets none either.
        return nullptr;
    }

    // Only COMMITTED resets the page. Earlier load events still belong to the document being
    // replaced.
    static void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
        if (event == WEBKIT_LOAD_COMMITTED) {
            // A new document: nothing queued for, or opened by, the old one applies to it.
            static_cast<Impl*>(data)->reset_page();
        }
    }

    // Resets the page first, so batches queued for the dead process are discarded. After a close
    // the view is not reloaded.
    static void on_web_process_terminated(WebKitWebView* view,
                                          WebKitWebProcessTerminationReason reason, gpointer data) {
        auto& self = *static_cast<Impl*>(data);
        self.reset_page();
        if (self.closed) {
            return;
        }
        log::warn("The page's web process ended; loading the page again",
                  {log::number("reason", static_cast<int>(reason))});
        // Loads the start page rather than the last address, so the bridge script and a fresh page
        // generation come with it.
        webkit_web_view_load_uri(view, self.start_address().c_str());
    }

    // The order matters. closed stops further deliveries and messages. Clearing native makes
    // window() return null and set_title fail. The page is reset before the application's callback
    // runs.
    static void on_destroy(GtkWidget*, gpointer data) {
        auto& self = *static_cast<Impl*>(data);
        self.closed = true;
        self.native = {};
        self.reset_page();
        if (self.options.on_main_window_closed) {
            self.options.on_main_window_closed();
        }
    }

    static WebKitWebView* on_automation_create_view(WebKitAutomationSession*, gpointer data) {
        // Automation gets the existing view. No second view is created.
        return static_cast<Impl*>(data)->native.view;
    }

    // A WebDriver session that ends closes its window, and with it the program.
    static void on_automation_close(WebKitWebView*, gpointer data) {
        // A window already destroyed has a null pointer here and is left alone.
        if (auto* window = static_cast<Impl*>(data)->native.window) {
            gtk_window_close(window);
        }
    }

    // Only connected when allow_automation is set, since open registers this handler only in that
    // case.
    static void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session,
                                      gpointer data) {
        g_signal_connect(session, "create-web-view", G_CALLBACK(on_automation_create_view), data);
    }

    // Marked secure and CORS-enabled so the page's scripts and fetches from our scheme are treated
    // like those of a secure origin.
    void register_scheme(WebKitWebContext* context) {
        webkit_web_context_register_uri_scheme(context, std::string(kScheme).c_str(),
                                               &Impl::serve_asset, this, nullptr);
        WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
        webkit_security_manager_register_uri_scheme_as_secure(security,
                                                              std::string(kScheme).c_str());
        webkit_security_manager_register_uri_scheme_as_cors_enabled(security,
                                                                    std::string(kScheme).c_str());
    }

    WebKitUserContentManager* bridge_content() {
        WebKitUserContentManager* manager = webkit_user_content_manager_new();
        // The script runs only in documents whose address matches kPageOrigin followed by "/" and
        // any path.
        const std::string allowed = std::string(kPageOrigin) + "/*";
        const gchar* allow_list[] = {allowed.c_str(), nullptr};
        WebKitUserScript* script = webkit_user_script_new(
            std::string(kBridgeScript).c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
            WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow_list, nullptr);
        webkit_user_content_manager_add_script(manager, script);
        webkit_user_script_unref(script);
        const std::string handler_signal =
            "script-message-received::" + std::string(kBridgeHandlerName);
        // The signal is connected before the handler is registered, so no message arrives
        // unhandled.
        g_signal_connect(manager, handler_signal.c_str(), G_CALLBACK(&Impl::on_script_message),
                         this);
        webkit_user_content_manager_register_script_message_handler(
            manager, std::string(kBridgeHandlerName).c_str());
        return manager;
    }

    // Files dropped on the window are refused: neither the window nor the view is a drop target,
    // so the view neither opens them nor hands them to the page. The toolkit and the engine make
    // them targets as they are realized, so the target is taken away after that; a drag that
    // still arrives is declined.
    static void refuse_drops(GtkWidget* widget) {
        // Runs after the default realize handler, which is what made the widget a drop target.
        g_signal_connect_after(widget, "realize", G_CALLBACK(+[](GtkWidget* realized, gpointer) {
                                   gtk_drag_dest_unset(realized);
                               }),
                               nullptr);
        g_signal_connect(widget, "drag-motion",
                         G_CALLBACK(+[](GtkWidget*, GdkDragContext* context, gint, gint, guint time,
                                        gpointer) -> gboolean {
                             // Action 0 tells the source that no drop is accepted here.
                             gdk_drag_status(context, static_cast<GdkDragAction>(0), time);
                             return TRUE;
                         }),
                         nullptr);
        g_signal_connect(widget, "drag-drop",
                         G_CALLBACK(+[](GtkWidget*, GdkDragContext* context, gint, gint, guint time,
                                        gpointer) -> gboolean {
                             // Reports the drop as failed and deletes nothing at the source.
                             gtk_drag_finish(context, FALSE, FALSE, time);
                             return TRUE;
                         }),
                         nullptr);
    }

    // Needs size × size × 4 bytes of RGBA. A 32-pixel icon needs 4096 bytes, and any other length
    // leaves the default icon.
    void set_icon() {
        const WindowIcon& icon = options.icon;
        if (icon.size <= 0 || icon.rgba.size() != static_cast<std::size_t>(icon.size) *
                                                      static_cast<std::size_t>(icon.size) * 4) {
            return;
        }
        // g_bytes_new copies the pixels, so options.icon need not outlive the pixbuf.
        GBytes* pixels = g_bytes_new(icon.rgba.data(), icon.rgba.size());
        GdkPixbuf* pixbuf = gdk_pixbuf_new_from_bytes(pixels, GDK_COLORSPACE_RGB, TRUE, 8,
                                                      icon.size, icon.size, icon.size * 4);
        gtk_window_set_icon(native.window, pixbuf);
        g_object_unref(pixbuf);
        g_bytes_unref(pixels);
    }

    // Builds everything in order. The route comes first, so messages from the page have a
    // destination. Then the context with its scheme and handlers, then the view, then the window.
    // Loading and showing come last, after on_window_created has seen the toolkit objects.
    void open(AppHandle app, InvokeHandler invoke) {
        route.emplace(PageCallRoute{std::move(app), std::move(invoke), options.access,
                                    std::string(options.window.label)});
        WebKitWebContext* context = webkit_web_context_get_default();
        register_scheme(context);
        g_signal_connect(context, "download-started", G_CALLBACK(&Impl::on_download_started), this);
        if (options.allow_automation) {
            webkit_web_context_set_automation_allowed(context, TRUE);
            g_signal_connect(context, "automation-started",
                             G_CALLBACK(&Impl::on_automation_started), this);
        }

        WebKitSettings* settings = webkit_settings_new();
        webkit_settings_set_enable_developer_extras(settings, FALSE);
        webkit_settings_set_enable_javascript(settings, TRUE);
        webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
        webkit_settings_set_allow_file_access_from_file_urls(settings, FALSE);
        webkit_settings_set_allow_universal_access_from_file_urls(settings, FALSE);

        WebKitUserContentManager* content = bridge_content();
        native.view = WEBKIT_WEB_VIEW(
            g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "settings", settings,
                         "user-content-manager", content, "is-controlled-by-automation",
                         options.allow_automation ? TRUE : FALSE, nullptr));
        // The view holds its own references to the settings and the content manager.
        g_object_unref(settings);
        g_object_unref(content);

        g_signal_connect(native.view, "decide-policy", G_CALLBACK(&Impl::on_decide_policy), this);
        g_signal_connect(native.view, "create", G_CALLBACK(&Impl::on_create), this);
        g_signal_connect(native.view, "load-changed", G_CALLBACK(&Impl::on_load_changed), this);
        g_signal_connect(native.view, "web-process-terminated",
                         G_CALLBACK(&Impl::on_web_process_terminated), this);
        if (options.allow_automation) {
            g_signal_connect(native.view, "close", G_CALLBACK(&Impl::on_automation_close), this);
        }
        refuse_drops(GTK_WIDGET(native.view));

        native.window = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
        const WindowConfig& config = options.window;
        gtk_window_set_title(native.window, std::string(config.title).c_str());
        // Rounded to the nearest pixel: 799.6 becomes 800.
        gtk_window_set_default_size(native.window,
                                    static_cast<int>(std::lround(config.inner_width)),
                                    static_cast<int>(std::lround(config.inner_height)));
        gtk_window_set_resizable(native.window, config.resizable);
        gtk_window_set_decorated(native.window, config.decorations);
        gtk_window_set_deletable(native.window, config.closable);
        gtk_window_set_keep_above(native.window, config.always_on_top);
        if (config.maximized) {
            gtk_window_maximize(native.window);
        }
        if (config.fullscreen) {
            gtk_window_fullscreen(native.window);
        }
        set_icon();
        gtk_container_add(GTK_CONTAINER(native.window), GTK_WIDGET(native.view));
        g_signal_connect(native.window, "destroy", G_CALLBACK(&Impl::on_destroy), this);
        refuse_drops(GTK_WIDGET(native.window));

        if (options.on_window_created) {
            options.on_window_created(native);
        }
        webkit_web_view_load_uri(native.view, start_address().c_str());
        gtk_widget_show_all(GTK_WIDGET(native.window));
        gtk_window_present(native.window);
        // Sends anything queued before the view existed, which deliver_batch kept back until now.
        schedule_flush();
    }

    // Lives on the stack of a show_error_dialog caller off the main thread. call_once keeps
    // set_value to one call, since a second would throw.
    struct DialogRequest {
        Impl* shell;
        std::string title;
        std::string text;
        std::promise<void> answered;
        std::once_flag once;

        void answer() {
            std::call_once(once, [&] { answered.set_value(); });
        }
    };

    static GtkWidget* new_error_dialog(Impl& self, const std::string& title,
                                       const std::string& text) {
        // Modal and destroyed with its parent. After the main window has closed, native.window is
        // null and the dialog has no parent.
        GtkWidget* dialog = gtk_message_dialog_new(
            self.native.window,
            static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
            GTK_MESSAGE_ERROR, GTK_BUTTONS_OK, "%s", text.c_str());
        gtk_window_set_title(GTK_WINDOW(dialog), title.c_str());
        return dialog;
    }

    // Runs on the main thread. The dialog answers the waiting caller when it is destroyed, whether
    // through its button or along with the main window.
    static gboolean show_dialog(gpointer data) {
        auto* request = static_cast<DialogRequest*>(data);
        GtkWidget* dialog = new_error_dialog(*request->shell, request->title, request->text);
        g_signal_connect(dialog, "response", G_CALLBACK(+[](GtkDialog* shown, gint, gpointer) {
                             gtk_widget_destroy(GTK_WIDGET(shown));
                         }),
                         nullptr);
        // Destroyed by its answer, or with the main window behind it: either way it is over.
        g_signal_connect(dialog, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer pending) {
                             static_cast<DialogRequest*>(pending)->answer();
                         }),
                         request);
        gtk_widget_show_all(dialog);
        gtk_window_present(GTK_WINDOW(dialog));
        return G_SOURCE_REMOVE;
    }
};

// Sets the program name before initialization and the window class after it.
platform::Result<void, std::string> init_toolkit(const std::string& program_name) {
    g_set_prgname(program_name.c_str());
    if (!gtk_init_check(nullptr, nullptr)) {
        const char* display = g_getenv("DISPLAY");
        // With DISPLAY set to ":0" the message reads: cannot open the display ":0".
        return platform::err("cannot open the display " + (display
                                                               ? "\"" + std::string(display) + "\""
                                                               : std::string("(none set)")));
    }
    gdk_set_program_class(program_name.c_str());
    return {};
}

// Failures are only logged; the caller gets no result.
void open_with_default_handler(const std::string& url) {
    GError* error = nullptr;
    if (!g_app_info_launch_default_for_uri(url.c_str(), nullptr, &error)) {
        log::warn("Could not open a link",
                  {log::text("url", url), log::text("error", error ? error->message : "")});
        g_clear_error(&error);
    }
}

Shell::Shell(ShellOptions options) : impl_(std::make_unique<Impl>(std::move(options))) {}

// Only the loop is released here. The other members go with the Impl.
Shell::~Shell() {
    g_main_loop_unref(impl_->loop);
}

const std::shared_ptr<PageOutbox>& Shell::page() const {
    return impl_->outbox;
}

void Shell::open_main_window(AppHandle app, InvokeHandler invoke) {
    impl_->open(std::move(app), std::move(invoke));
}

// Only the configured label, and only while the window exists; any other label gives null.
Window* Shell::window(std::string_view label) {
    if (label != impl_->options.window.label || !impl_->native.window) {
        return nullptr;
    }
    return &impl_->main_window;
}

void Shell::run_loop() {
    g_main_loop_run(impl_->loop);
}

void Shell::quit() {
    g_main_loop_quit(impl_->loop);
}

// The flag is set before showing anything, so error_dialog_requested is true even while the dialog
// is up.
void Shell::show_error_dialog(const std::string& title, const std::string& text) {
    impl_->dialog_requested = true;
    // On the main context's owner thread, the dialog runs in a nested loop and returns when
    // answered.
    if (g_main_context_is_owner(g_main_context_default())) {
        GtkWidget* dialog = Impl::new_error_dialog(*impl_, title, text);
        gtk_dialog_run(GTK_DIALOG(dialog));
        gtk_widget_destroy(dialog);
        return;
    }
    // The request stays on this stack frame, and the wait below keeps it there until the dialog's
    // destroy handler has answered.
    Impl::DialogRequest request{impl_.get(), title, text, {}, {}};
    auto answered = request.answered.get_future();
    // High priority, so the dialog comes ahead of pending batch flushes. The caller blocks until
    // the main loop has shown and destroyed it.
    g_idle_add_full(G_PRIORITY_HIGH, &Impl::show_dialog, &request, nullptr);
    answered.wait();
}

bool Shell::error_dialog_requested() const {
    return impl_->dialog_requested;
}

}  // namespace platform::shell::gtk
