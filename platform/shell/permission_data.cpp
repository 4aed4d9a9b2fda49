// The permission manifests of the shell's plugins and the capability of the main window.
//
// A manifest's commands are those its default set allows plus the ones it names besides; each
// has an "allow-" and a "deny-" permission. Only commands whose grant matters to this application
// are listed: the ones the default sets grant, and ones the page is known to be refused. The
// capability grants the default sets of "core", "dialog" and "opener" to the window "main", for
// our own embedded content only.

#include "platform/shell/permissions.hpp"

#include <array>
#include <string_view>

namespace platform::shell {

namespace {

using Names = std::string_view;

constexpr std::array<Names, 9> kCoreDefault{
    "core:path:default",      "core:event:default", "core:window:default",
    "core:webview:default",   "core:app:default",   "core:image:default",
    "core:resources:default", "core:menu:default",  "core:tray:default",
};

constexpr std::array<Names, 7> kAppDefault{
    "allow-bundle-type",     "allow-identifier", "allow-name",          "allow-register-listener",
    "allow-remove-listener", "allow-version",    "allow-shell-version",
};

constexpr std::array<Names, 4> kEventDefault{
    "allow-emit",
    "allow-emit-to",
    "allow-listen",
    "allow-unlisten",
};

constexpr std::array<Names, 5> kImageDefault{
    "allow-from-bytes", "allow-from-path", "allow-new", "allow-rgba", "allow-size",
};

constexpr std::array<Names, 22> kMenuDefault{
    "allow-append",
    "allow-create-default",
    "allow-get",
    "allow-insert",
    "allow-is-checked",
    "allow-is-enabled",
    "allow-items",
    "allow-new",
    "allow-popup",
    "allow-prepend",
    "allow-remove",
    "allow-remove-at",
    "allow-set-accelerator",
    "allow-set-as-app-menu",
    "allow-set-as-help-menu-for-nsapp",
    "allow-set-as-window-menu",
    "allow-set-as-windows-menu-for-nsapp",
    "allow-set-checked",
    "allow-set-enabled",
    "allow-set-icon",
    "allow-set-text",
    "allow-text",
};

constexpr std::array<Names, 8> kPathDefault{
    "allow-basename", "allow-dirname",   "allow-extname", "allow-is-absolute",
    "allow-join",     "allow-normalize", "allow-resolve", "allow-resolve-directory",
};

constexpr std::array<Names, 1> kResourcesDefault{
    "allow-close",
};

constexpr std::array<Names, 11> kTrayDefault{
    "allow-get-by-id",
    "allow-new",
    "allow-remove-by-id",
    "allow-set-icon",
    "allow-set-icon-as-template",
    "allow-set-menu",
    "allow-set-show-menu-on-left-click",
    "allow-set-temp-dir-path",
    "allow-set-title",
    "allow-set-tooltip",
    "allow-set-visible",
};

constexpr std::array<Names, 4> kWebviewDefault{
    "allow-get-all-webviews",
    "allow-internal-toggle-devtools",
    "allow-webview-position",
    "allow-webview-size",
};

constexpr std::array<Names, 26> kWindowDefault{
    "allow-available-monitors",
    "allow-current-monitor",
    "allow-cursor-position",
    "allow-get-all-windows",
    "allow-inner-position",
    "allow-inner-size",
    "allow-internal-toggle-maximize",
    "allow-is-always-on-top",
    "allow-is-closable",
    "allow-is-decorated",
    "allow-is-enabled",
    "allow-is-focused",
    "allow-is-fullscreen",
    "allow-is-maximizable",
    "allow-is-maximized",
    "allow-is-minimizable",
    "allow-is-minimized",
    "allow-is-resizable",
    "allow-is-visible",
    "allow-monitor-from-point",
    "allow-outer-position",
    "allow-outer-size",
    "allow-primary-monitor",
    "allow-scale-factor",
    "allow-theme",
    "allow-title",
};
constexpr std::array<Names, 7> kAppOthers{
    "app_hide",          "app_show",      "default_window_icon", "fetch_data_store_identifiers",
    "remove_data_store", "set_app_theme", "set_dock_visibility",
};
// The page may read every window property but change none; the shell's own maximize toggle of
// drag regions (above) is the one exception.
constexpr std::array<Names, 4> kWindowOthers{"close", "set_size", "set_title", "start_dragging"};

constexpr std::array<Names, 3> kDialogCommands{"message", "open", "save"};
constexpr std::array<CommandAlias, 2> kDialogAliases{{{"ask", "message"}, {"confirm", "message"}}};
constexpr std::array<Names, 3> kDialogDefault{"allow-message", "allow-save", "allow-open"};

constexpr std::array<Names, 3> kOpenerCommands{"open_path", "open_url", "reveal_item_in_dir"};
constexpr std::array<Names, 4> kDefaultUrls{"mailto:*", "tel:*", "http://*", "https://*"};
constexpr std::array<ScopePermission, 1> kOpenerScopes{{{"allow-default-urls", kDefaultUrls}}};
constexpr std::array<Names, 3> kOpenerDefault{"allow-open-url", "allow-reveal-item-in-dir",
                                              "allow-default-urls"};

constexpr std::array<PermissionManifest, 12> kManifests{{
    {.key = "core", .default_set = kCoreDefault},
    {.key = "core:app", .others = kAppOthers, .default_set = kAppDefault},
    {.key = "core:event", .default_set = kEventDefault},
    {.key = "core:image", .default_set = kImageDefault},
    {.key = "core:menu", .default_set = kMenuDefault},
    {.key = "core:path", .default_set = kPathDefault},
    {.key = "core:resources", .default_set = kResourcesDefault},
    {.key = "core:tray", .default_set = kTrayDefault},
    {.key = "core:webview", .default_set = kWebviewDefault},
    {.key = "core:window", .others = kWindowOthers, .default_set = kWindowDefault},
    {.key = "dialog",
     .others = kDialogCommands,
     .aliases = kDialogAliases,
     .default_set = kDialogDefault},
    {.key = "opener",
     .others = kOpenerCommands,
     .scope_permissions = kOpenerScopes,
     .default_set = kOpenerDefault},
}};

constexpr std::array<Names, 3> kMainWindowPermissions{"core:default", "dialog:default",
                                                      "opener:default"};

constexpr Capability kMainWindowCapability{
    .window_label_pattern = "main",
    .local_only = true,
    .permissions = kMainWindowPermissions,
};

}  // namespace

std::span<const PermissionManifest> app_permission_manifests() {
    return kManifests;
}

const Capability& app_capability() {
    return kMainWindowCapability;
}

}  // namespace platform::shell
