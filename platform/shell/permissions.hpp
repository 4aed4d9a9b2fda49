#pragma once

// Which of the shell's own plugin commands ("plugin:<plugin>|<command>") the page may call, and
// which addresses the URL opener may open. The permission manifests and the window's capability
// are fixed data (permission_data.cpp); they resolve once into an access list that every call from
// the page is checked against. The application's own commands have no manifest and never come
// here.
//
// Least privilege: the access list grants more than the page uses. Of the granted commands only
// the event listen and unlisten calls have a handler; every other one is answered as not found,
// so the page can never emit an event that reaches native listeners, open developer tools,
// reveal files, read images from paths, or make menus and trays.

#include "platform/core/result.hpp"

#include <functional>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform::shell {

// Permission "ask" of a namespace that acts on another command ("allow-ask" allows "message").
struct CommandAlias {
    std::string_view name;
    std::string_view command;
};

// A permission that allows URL scope entries instead of a command.
struct ScopePermission {
    std::string_view id;
    std::span<const std::string_view> urls;
};

// One namespace ("core:window", "dialog"). Its commands are those its own default set allows and
// `others`; every command, and every alias, has an "allow-<name>" and a "deny-<name>" permission,
// with "_" written as "-".
struct PermissionManifest {
    std::string_view key;
    std::span<const std::string_view> others = {};
    std::span<const CommandAlias> aliases = {};
    std::span<const ScopePermission> scope_permissions = {};
    // Permission ids of this namespace, or "<namespace>:<set>" references to another's set.
    std::span<const std::string_view> default_set = {};
};

struct Capability {
    std::string_view window_label_pattern;
    bool local_only = true;
    // "<namespace>:<set>", e.g. "core:default".
    std::span<const std::string_view> permissions;
};

struct Grant {
    bool local_only = true;
    std::vector<std::string> window_label_patterns;
};

struct AccessControl {
    // Keyed by "plugin:<plugin>|<command>", the plugin being the namespace without "core:".
    std::map<std::string, std::vector<Grant>, std::less<>> allowed;
    std::map<std::string, std::vector<Grant>, std::less<>> denied;
    // URL patterns allowed per namespace ("opener").
    std::map<std::string, std::vector<std::string>, std::less<>> url_scopes;
};

// The manifests and the main window's capability this application ships.
std::span<const PermissionManifest> app_permission_manifests();
const Capability& app_capability();

// Expands the capability's sets through the manifests. Fails on a permission or set the manifests
// do not have, or on a set that refers back to itself.
platform::Result<AccessControl, std::string> resolve_access_control(
    const Capability& capability, std::span<const PermissionManifest> manifests);

// The application's access list, resolved from the two above.
platform::Result<AccessControl, std::string> resolve_app_access_control();

// "*" matches any run of characters; everything else matches itself, case included.
bool wildcard_match(std::string_view pattern, std::string_view text);

inline constexpr std::string_view kPluginPrefix = "plugin:";

inline bool is_plugin_command(std::string_view command) {
    return command.starts_with(kPluginPrefix);
}

// The plugin commands the shell answers.
enum class PluginCommand { EventListen, EventUnlisten };

// Checks one plugin command call from the page: the calling window's label, whether the page is
// our own embedded content, and the full command name. A call without a fitting grant is refused
// with "Command <name> not allowed by ACL"; a granted command without a handler with
// "Command <name> not found".
platform::Result<PluginCommand, std::string> authorize_plugin_call(const AccessControl& access,
                                                                   std::string_view window_label,
                                                                   bool local_origin,
                                                                   std::string_view command);

// Whether the URL opener may open `url`; else "Not allowed to open url <url>".
platform::Result<void, std::string> check_opener_url(const AccessControl& access,
                                                     std::string_view url);

std::string command_not_allowed_text(std::string_view command);

}  // namespace platform::shell
