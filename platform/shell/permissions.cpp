/*
 * Turns a capability's permission-set references into an access list, then checks page calls and
 * URLs against that list. A Resolver walks each reference and expands a namespace's default set
 * recursively: entries with a colon are further references, and the rest are permission ids. Each
 * id becomes allow or deny grants keyed by "plugin:<plugin>|<command>", or URL patterns for its
 * namespace. authorize_plugin_call reads the resolved AccessControl, where a fitting deny
 * overrides a fitting allow, and check_opener_url reads it too. Window labels and URLs are matched
 * with wildcard_match.
 */
#include "platform/shell/permissions.hpp"

#include "platform/shell/invocation.hpp"

#include <fmt/core.h>

#include <algorithm>
#include <optional>
#include <set>

namespace platform::shell {

namespace {

// Stripped from a namespace key when it becomes the plugin part of a command key, so "core:window"
// yields "plugin:window|...".
constexpr std::string_view kCorePrefix = "core:";
constexpr std::string_view kEventListen = "plugin:event|listen";
constexpr std::string_view kEventUnlisten = "plugin:event|unlisten";

// What one permission id yields: commands to allow, commands to deny, or URL patterns that still
// point into the manifest's data.
struct Permission {
    std::vector<std::string> allows;
    std::vector<std::string> denies;
    std::span<const std::string_view> urls;
};

// Maps the "-" spelling of permission names to the "_" spelling of commands, e.g. "set-title"
// becomes "set_title".
std::string command_of(std::string_view permission_name) {
    std::string command(permission_name);
    std::replace(command.begin(), command.end(), '-', '_');
    return command;
}

// Keeps a reference to the capability and a view of the manifests, so both must outlive it;
// results accumulate in access_ across the whole run.
class Resolver {
  public:
    Resolver(const Capability& capability, std::span<const PermissionManifest> manifests)
        : capability_(capability), manifests_(manifests) {}

    // Stops at the first reference that fails. On success the accumulated list is moved out, so a
    // Resolver serves one run.
    platform::Result<AccessControl, std::string> run() {
        for (const auto reference : capability_.permissions) {
            if (auto expanded = expand_reference(reference); !expanded) {
                return platform::err(std::move(expanded).error());
            }
        }
        return std::move(access_);
    }

  private:
    // A linear search in which the first manifest with an equal key wins; nullptr means the
    // namespace is unknown.
    const PermissionManifest* manifest(std::string_view key) const {
        const auto found = std::find_if(manifests_.begin(), manifests_.end(),
                                        [&](const auto& m) { return m.key == key; });
        return found == manifests_.end() ? nullptr : &*found;
    }

    // "<namespace>:<set>"; the namespace may itself hold a colon ("core:path:default").
    platform::Result<void, std::string> expand_reference(std::string_view reference) {
        // Splitting at the last colon lets the namespace itself contain colons:
        // "core:path:default" gives namespace "core:path" and set "default".
        const auto colon = reference.rfind(':');
        if (colon == std::string_view::npos) {
            return platform::err(
                fmt::format("Permission set reference {} has no namespace", reference));
        }
        const auto* ns = manifest(reference.substr(0, colon));
        // Only the "default" set exists, so any other set name is reported as unknown, just like
        // an unknown namespace.
        if (ns == nullptr || reference.substr(colon + 1) != "default") {
            return platform::err(fmt::format("Unknown permission set {}", reference));
        }
        // expanding_ holds the references on the current expansion path, so finding one already
        // there means a cycle. It is erased after success, so two sets that both include a third
        // are not mistaken for a cycle; that third set's grants are then added twice.
        if (!expanding_.insert(std::string(reference)).second) {
            return platform::err(fmt::format("Permission set {} refers back to itself", reference));
        }
        // Entries containing a colon are references to another set and recurse; plain entries are
        // permission ids of this namespace.
        for (const auto entry : ns->default_set) {
            auto expanded = entry.find(':') != std::string_view::npos ? expand_reference(entry)
                                                                      : grant(*ns, entry);
            if (!expanded) {
                return expanded;
            }
        }
        expanding_.erase(std::string(reference));
        return platform::ok<std::string>();
    }

    // A command is known if it is listed in others or if the default set has an "allow-"
    // permission for it. 6 is the length of "allow-", so "allow-set-title" makes "set_title"
    // known.
    static bool knows_command(const PermissionManifest& ns, std::string_view command) {
        const auto is = [&](std::string_view c) { return c == command; };
        if (std::any_of(ns.others.begin(), ns.others.end(), is)) {
            return true;
        }
        return std::any_of(ns.default_set.begin(), ns.default_set.end(), [&](std::string_view id) {
            return id.starts_with("allow-") && command_of(id.substr(6)) == command;
        });
    }

    // Scope permissions are checked first and grant only URLs. Otherwise the id must start with
    // "allow-" or "deny-" (6 or 5 characters are stripped), and the name is converted to command
    // spelling before alias lookup. If several aliases match, the last one wins. For "allow-ask"
    // with an alias from ask to message, the result allows "message". An unknown command gives
    // nullopt, which grant reports as an error.
    static std::optional<Permission> permission(const PermissionManifest& ns, std::string_view id) {
        for (const auto& scope : ns.scope_permissions) {
            if (scope.id == id) {
                return Permission{{}, {}, scope.urls};
            }
        }
        const bool allow = id.starts_with("allow-");
        if (!allow && !id.starts_with("deny-")) {
            return std::nullopt;
        }
        const auto name = id.substr(allow ? 6 : 5);
        std::string command = command_of(name);
        for (const auto& alias : ns.aliases) {
            if (alias.name == command) {
                command = alias.command;
            }
        }
        if (!knows_command(ns, command)) {
            return std::nullopt;
        }
        Permission named;
        (allow ? named.allows : named.denies).push_back(std::move(command));
        return named;
    }

    // Example: namespace "core:window" with command "set_title" gives "plugin:window|set_title",
    // and "dialog" with "message" gives "plugin:dialog|message".
    std::string command_key(const PermissionManifest& ns, std::string_view command) const {
        std::string_view plugin = ns.key;
        if (plugin.starts_with(kCorePrefix)) {
            plugin.remove_prefix(kCorePrefix.size());
        }
        return fmt::format("{}{}|{}", kPluginPrefix, plugin, command);
    }

    // Each granted permission gets its own Grant, carrying the capability's origin rule and its
    // single window label pattern.
    Grant capability_grant() const {
        return Grant{capability_.local_only, {std::string(capability_.window_label_pattern)}};
    }

    // Appends rather than replaces, so reaching the same permission twice leaves two equal grants
    // under the key. URL patterns are filed under the full namespace key, "core:" included.
    platform::Result<void, std::string> grant(const PermissionManifest& ns, std::string_view id) {
        const auto found = permission(ns, id);
        if (!found) {
            return platform::err(fmt::format("Unknown permission {}:{}", ns.key, id));
        }
        for (const auto& command : found->allows) {
            access_.allowed[command_key(ns, command)].push_back(capability_grant());
        }
        for (const auto& command : found->denies) {
            access_.denied[command_key(ns, command)].push_back(capability_grant());
        }
        if (!found->urls.empty()) {
            auto& scope = access_.url_scopes[std::string(ns.key)];
            scope.insert(scope.end(), found->urls.begin(), found->urls.end());
        }
        return platform::ok<std::string>();
    }

    const Capability& capability_;
    std::span<const PermissionManifest> manifests_;
    AccessControl access_;
    std::set<std::string> expanding_;
};

// True if any grant admits the call: a local-only grant needs a local origin, and one of the
// grant's window label patterns must match the label. An empty list admits nothing.
bool fits(const std::vector<Grant>& grants, std::string_view window_label, bool local_origin) {
    return std::any_of(grants.begin(), grants.end(), [&](const Grant& grant) {
        if (grant.local_only && !local_origin) {
            return false;
        }
        return std::any_of(
            grant.window_label_patterns.begin(), grant.window_label_patterns.end(),
            [&](const std::string& pattern) { return wildcard_match(pattern, window_label); });
    });
}

bool has_fitting_grant(const std::map<std::string, std::vector<Grant>, std::less<>>& list,
                       std::string_view command, std::string_view window_label, bool local_origin) {
    // The transparent comparator lets the string_view be looked up without building a string. A
    // command with no entry has no fitting grant.
    const auto found = list.find(command);
    return found != list.end() && fits(found->second, window_label, local_origin);
}

}  // namespace

platform::Result<AccessControl, std::string> resolve_access_control(
    const Capability& capability, std::span<const PermissionManifest> manifests) {
    // The Resolver is a temporary, so its state lives only for this call.
    return Resolver(capability, manifests).run();
}

platform::Result<AccessControl, std::string> resolve_app_access_control() {
    return resolve_access_control(app_capability(), app_permission_manifests());
}

// Example with pattern "a*c" and text "abbc": "a" matches, then the star records pattern position
// 1 and text position 1. "c" fails against each "b", and every failure restarts just after the
// star one text character later. Then "c" matches and the pattern is used up. Stars left after the
// text ends are skipped, so "ab*" matches "ab"; an empty pattern matches only empty text.
bool wildcard_match(std::string_view pattern, std::string_view text) {
    // Greedy matching with one back-track point: the last "*" seen.
    std::size_t p = 0;
    std::size_t t = 0;
    std::optional<std::size_t> star;
    std::size_t star_text = 0;
    while (t < text.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            star_text = t;
        } else if (p < pattern.size() && pattern[p] == text[t]) {
            ++p;
            ++t;
        } else if (star) {
            p = *star + 1;
            t = ++star_text;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') {
        ++p;
    }
    return p == pattern.size();
}

std::string command_not_allowed_text(std::string_view command) {
    return fmt::format("Command {} not allowed by ACL", command);
}

platform::Result<PluginCommand, std::string> authorize_plugin_call(const AccessControl& access,
                                                                   std::string_view window_label,
                                                                   bool local_origin,
                                                                   std::string_view command) {
    // A call needs a fitting allow and no fitting deny, so a deny overrides any allow for the same
    // window and origin. This check comes first, so an ungranted command is refused as not allowed
    // even if it has no handler.
    if (!has_fitting_grant(access.allowed, command, window_label, local_origin) ||
        has_fitting_grant(access.denied, command, window_label, local_origin)) {
        return platform::err(command_not_allowed_text(command));
    }
    if (command == kEventListen) {
        return PluginCommand::EventListen;
    }
    if (command == kEventUnlisten) {
        return PluginCommand::EventUnlisten;
    }
    // Granted commands other than the two event calls get the not-found text.
    return platform::err(command_not_found_text(command));
}

platform::Result<void, std::string> check_opener_url(const AccessControl& access,
                                                     std::string_view url) {
    // Only the "opener" namespace's patterns count, so with no such scope every URL is refused.
    // Each pattern must match the whole URL.
    const auto scope = access.url_scopes.find(std::string_view("opener"));
    if (scope != access.url_scopes.end() &&
        std::any_of(scope->second.begin(), scope->second.end(),
                    [&](const std::string& pattern) { return wildcard_match(pattern, url); })) {
        return platform::ok<std::string>();
    }
    return platform::err(fmt::format("Not allowed to open url {}", url));
}

}  // namespace platform::shell
