/*
 * Checks the access control for plugin commands. resolve_app_access_control builds the app's
 * grants from its permission manifests, and authorize_plugin_call decides a command for a window
 * label and for a local or remote page. check_opener_url limits the URLs the opener may open, and
 * wildcard_match is the pattern matcher, in which only the star is special. Of the granted
 * commands only event listen and unlisten are carried out; other granted ones are answered as not
 * found, and ungranted ones as not allowed by ACL.
 */
#include "platform/shell/permissions.hpp"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace platform::shell::tests {
namespace {

class AppPermissions : public ::testing::Test {
  protected:
    AppPermissions() {
        // Resolving can fail with a text; the test reports it and leaves access
        // default-constructed.
        auto resolved = resolve_app_access_control();
        EXPECT_TRUE(resolved) << (resolved ? "" : resolved.error());
        if (resolved) {
            access = std::move(resolved).value();
        }
    }

    // The reply text of a refused call, or "listen" / "unlisten".
    std::string call(std::string_view command, std::string_view window = "main",
                     bool local = true) const {
        // The decision is either a PluginCommand to carry out or the text to refuse with.
        auto decision = authorize_plugin_call(access, window, local, command);
        if (!decision) {
            return decision.error();
        }
        // Only EventListen reads as listen, and any other accepted command reads as unlisten; the
        // cases accept only these two.
        return *decision == PluginCommand::EventListen ? "listen" : "unlisten";
    }

    // Filled once in the constructor and read by every test.
    AccessControl access;
};

TEST_F(AppPermissions, OnlyEventListenAndUnlistenAreAnswered) {
    struct Case {
        std::string_view what;
        std::string_view command;
        std::string expected;
    };
    // The match is exact, so a change of case or an extra core: segment is not granted, and the
    // empty command leaves two spaces in its text.
    const Case cases[] = {
        {"listen", "plugin:event|listen", "listen"},
        {"unlisten", "plugin:event|unlisten", "unlisten"},
        // Granted, yet the page never uses them: forged events would reach native listeners.
        {"emit", "plugin:event|emit", "Command plugin:event|emit not found"},
        {"emit_to", "plugin:event|emit_to", "Command plugin:event|emit_to not found"},
        {"window read", "plugin:window|title", "Command plugin:window|title not found"},
        {"devtools", "plugin:webview|internal_toggle_devtools",
         "Command plugin:webview|internal_toggle_devtools not found"},
        {"reveal", "plugin:opener|reveal_item_in_dir",
         "Command plugin:opener|reveal_item_in_dir not found"},
        {"open url", "plugin:opener|open_url", "Command plugin:opener|open_url not found"},
        {"image from path", "plugin:image|from_path", "Command plugin:image|from_path not found"},
        {"menu", "plugin:menu|new", "Command plugin:menu|new not found"},
        {"tray", "plugin:tray|new", "Command plugin:tray|new not found"},
        {"dialog", "plugin:dialog|message", "Command plugin:dialog|message not found"},
        // Not granted at all.
        {"set_title", "plugin:window|set_title",
         "Command plugin:window|set_title not allowed by ACL"},
        {"start_dragging", "plugin:window|start_dragging",
         "Command plugin:window|start_dragging not allowed by ACL"},
        {"open_path", "plugin:opener|open_path",
         "Command plugin:opener|open_path not allowed by ACL"},
        {"app_hide", "plugin:app|app_hide", "Command plugin:app|app_hide not allowed by ACL"},
        {"unknown plugin", "plugin:fs|read_file", "Command plugin:fs|read_file not allowed by ACL"},
        {"case differs", "plugin:event|Listen", "Command plugin:event|Listen not allowed by ACL"},
        {"core prefix kept", "plugin:core:event|listen",
         "Command plugin:core:event|listen not allowed by ACL"},
        {"empty", "", "Command  not allowed by ACL"},
    };
    for (const auto& c : cases) {
        // Every case asks from the main window with local content, the defaults of call.
        EXPECT_EQ(call(c.command), c.expected) << c.what;
    }
}

TEST_F(AppPermissions, GrantsHoldOnlyForOurContentInTheMainWindow) {
    const std::string kRefused = "Command plugin:event|listen not allowed by ACL";
    // A remote page is refused even in main, since every grant is local only.
    EXPECT_EQ(call("plugin:event|listen", "main", false), kRefused) << "remote page";
    // The window label must be exactly main: another name, a change of case, a suffix or an empty
    // label are all refused.
    EXPECT_EQ(call("plugin:event|listen", "other", true), kRefused);
    EXPECT_EQ(call("plugin:event|listen", "Main", true), kRefused);
    EXPECT_EQ(call("plugin:event|listen", "main2", true), kRefused);
    EXPECT_EQ(call("plugin:event|listen", "", true), kRefused);
}

TEST_F(AppPermissions, TheDefaultSetsResolveToTheirGrants) {
    // 93 allowed keys, each with a single grant limited to local content in main, no denials, and
    // one URL scope.
    EXPECT_EQ(access.allowed.size(), 93u);
    EXPECT_TRUE(access.denied.empty());
    for (const auto& [key, grants] : access.allowed) {
        ASSERT_EQ(grants.size(), 1u) << key;
        EXPECT_TRUE(grants[0].local_only) << key;
        EXPECT_EQ(grants[0].window_label_patterns, std::vector<std::string>{"main"}) << key;
    }
    EXPECT_EQ(access.url_scopes.size(), 1u);
}

TEST_F(AppPermissions, TheOpenerOpensWebMailAndPhoneAddressesOnly) {
    // An allowed URL must start with one of these schemes, in lower case, at its very first
    // character.
    for (const auto url :
         {"https://example.org/a?b", "http://x", "mailto:someone@example.org", "tel:+4912345"}) {
        EXPECT_TRUE(check_opener_url(access, url)) << url;
    }
    for (const auto url : {"file:///etc/passwd", "javascript:alert(1)", "HTTPS://x", "ftp://x",
                           "scalvue://localhost/", " https://x", ""}) {
        const auto checked = check_opener_url(access, url);
        ASSERT_FALSE(checked) << url;
        // The refusal repeats the URL as given, so the empty one ends in a space.
        EXPECT_EQ(checked.error(), std::string("Not allowed to open url ") + url);
    }
}

TEST(PermissionResolution, BadManifestsAreReportedNotResolved) {
    // Three manifests, each with one broken default set: one names itself, one names a permission
    // its manifest lacks, and one points to a set in an unknown namespace.
    static constexpr std::array<std::string_view, 1> kSelf{"loop:default"};
    static constexpr std::array<std::string_view, 1> kMissingPermission{"deny-nothing"};
    static constexpr std::array<std::string_view, 1> kMissingSet{"core:nowhere:default"};
    static constexpr std::array<PermissionManifest, 3> kManifests{{
        {.key = "loop", .default_set = kSelf},
        {.key = "bad", .default_set = kMissingPermission},
        {.key = "dangling", .default_set = kMissingSet},
    }};
    // Each case grants main one set reference and expects resolution to fail with the given text;
    // a reference without a colon has no namespace to look up.
    const struct {
        std::string_view set;
        std::string error;
    } cases[] = {
        {"loop:default", "Permission set loop:default refers back to itself"},
        {"bad:default", "Unknown permission bad:deny-nothing"},
        {"dangling:default", "Unknown permission set core:nowhere:default"},
        {"nowhere:default", "Unknown permission set nowhere:default"},
        {"nocolon", "Permission set reference nocolon has no namespace"},
    };
    for (const auto& c : cases) {
        const std::array<std::string_view, 1> permissions{c.set};
        const auto resolved =
            resolve_access_control(Capability{"main", true, permissions}, kManifests);
        ASSERT_FALSE(resolved) << c.set;
        EXPECT_EQ(resolved.error(), c.error);
    }
}

TEST(WildcardMatch, StarsMatchAnyRunAndNothingElseIsSpecial) {
    // Only the star is special, and it matches any run of characters, including an empty one. A
    // question mark is literal, and without a star the whole text must equal the pattern.
    const struct {
        std::string_view pattern;
        std::string_view text;
        bool matches;
    } cases[] = {
        {"main", "main", true},
        {"main", "mai", false},
        {"main", "mainx", false},
        {"*", "", true},
        {"*", "anything", true},
        {"a*c", "abbbc", true},
        {"a*c", "abcd", false},
        {"a*b*c", "aXbYbZc", true},
        {"http://*", "http://", true},
        {"http://*", "https://x", false},
        {"?", "x", false},
        {"*.*", "a.b.c", true},
        {"", "", true},
        {"", "x", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(wildcard_match(c.pattern, c.text), c.matches) << c.pattern << " ~ " << c.text;
    }
}

}  // namespace
}  // namespace platform::shell::tests
