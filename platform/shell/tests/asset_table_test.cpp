/*
 * Tests how AssetTable looks up request paths, serves decoded bodies with a content type, and
 * handles undecodable files and a missing page. It also checks that decode_brotli accepts only
 * whole streams. The path tests use the table from fixture_assets, while the error tests build
 * small tables from text compressed with Brotli at test time.
 */
#include "platform/shell/asset_table.hpp"
#include "platform/shell/tests/fixture_assets.hpp"

#include <brotli/encode.h>
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace platform::shell::tests {
namespace {

using Bytes = std::vector<unsigned char>;

// The buffer gets the encoder's size bound plus slack. size goes in as the capacity and comes back
// as the length written, and the buffer is trimmed to it. The first two encoder arguments are the
// quality and the window bits.
Bytes compress(std::string_view text) {
    Bytes out(BrotliEncoderMaxCompressedSize(text.size()) + 16);
    std::size_t size = out.size();
    EXPECT_TRUE(BrotliEncoderCompress(5, 22, BROTLI_MODE_GENERIC, text.size(),
                                      reinterpret_cast<const std::uint8_t*>(text.data()), &size,
                                      out.data()));
    out.resize(size);
    return out;
}

// The table shows that lookups are exact and case-sensitive, with no query stripping, percent
// decoding or dot-segment walking. A single trailing slash is dropped, then ".html" and
// "/index.html" forms are tried, and anything still unmatched gets the page.
TEST(AssetPaths, ExactKeysElseTheTrailingSlashAndHtmlFallbacksElseThePage) {
    const auto& table = fixture_assets();
    const struct {
        std::string_view what;
        std::string_view request;
        std::string_view served;
    } cases[] = {
        {"root", "/", "/index.html"},
        {"page", "/index.html", "/index.html"},
        {"no leading slash is not a key", "index.html", "/index.html"},
        {"script", "/assets/app-Ab12.js", "/assets/app-Ab12.js"},
        {"case differs", "/assets/APP-Ab12.js", "/index.html"},
        {"folder case differs", "/Assets/app-Ab12.js", "/index.html"},
        {"unknown", "/assets/missing.js", "/index.html"},
        {"one trailing slash", "/assets/app-Ab12.js/", "/assets/app-Ab12.js"},
        {"two trailing slashes", "/assets/app-Ab12.js//", "/index.html"},
        {"html added", "/about", "/about.html"},
        {"folder page", "/docs", "/docs/index.html"},
        {"folder page with slash", "/docs/", "/docs/index.html"},
        {"empty", "", "/index.html"},
        {"double slash", "//", "/index.html"},
        {"query is not stripped here", "/assets/app-Ab12.js?v=1", "/index.html"},
        {"no percent decoding", "/%61bout.html", "/index.html"},
        {"odd name", "/assets/odd name#1.bin", "/assets/odd name#1.bin"},
        {"embedded NUL", std::string_view("/about.html\0x", 13), "/index.html"},
        {"dot segments are not walked", "/assets/../about.html", "/index.html"},
    };
    // The NUL case is built with an explicit length of 13, so the NUL and "x" stay part of the
    // request and it must not match "/about.html".
    for (const auto& c : cases) {
        EXPECT_EQ(table.resolve(c.request), c.served) << c.what;
    }
}

// The content type is that of the file actually served, so a missing stylesheet answered with the
// page is "text/html".
TEST(AssetServing, ContentTypeFollowsTheFileServed) {
    const auto& table = fixture_assets();
    const struct {
        std::string_view request;
        std::string_view served;
        std::string_view type;
    } cases[] = {
        {"/", "/index.html", "text/html"},
        {"/assets/app-Ab12.js", "/assets/app-Ab12.js", "text/javascript"},
        {"/assets/style-Cd34.css", "/assets/style-Cd34.css", "text/css"},
        {"/assets/font-Ef56.woff2", "/assets/font-Ef56.woff2", "font/woff2"},
        {"/assets/empty.txt", "/assets/empty.txt", "text/plain"},
        {"/assets/odd name#1.bin", "/assets/odd name#1.bin", "application/octet-stream"},
        {"/assets/missing.css", "/index.html", "text/html"},
        {"/about", "/about.html", "text/html"},
    };
    for (const auto& c : cases) {
        const auto served = table.serve(c.request);
        ASSERT_TRUE(served) << c.request << ": " << served.error();
        EXPECT_EQ(served->path, c.served) << c.request;
        EXPECT_EQ(served->content_type, c.type) << c.request;
    }
    // An empty file decodes to an empty body rather than an error, and the script's non-ASCII
    // bytes must come back unchanged.
    EXPECT_EQ(table.serve("/assets/empty.txt")->body, "");
    EXPECT_EQ(table.serve("/assets/app-Ab12.js")->body,
              "export const greeting = \"gr\xc3\xbc\xc3\x9f"
              "e\";\n");
}

// Extensions match case-sensitively, a dot in a folder name does not count ("/a.b/c"), and a name
// that is only an extension ("/.css") still gets its type.
TEST(AssetServing, ContentTypesByExtension) {
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"/a.html", "text/html"},
        {"/a.js", "text/javascript"},
        {"/a.mjs", "text/javascript"},
        {"/a.css", "text/css"},
        {"/a.woff2", "font/woff2"},
        {"/a.svg", "image/svg+xml"},
        {"/a.JS", "application/octet-stream"},
        {"/a", "application/octet-stream"},
        {"/a.b/c", "application/octet-stream"},
        {"/.css", "text/css"},
    };
    for (const auto& [path, type] : cases) {
        EXPECT_EQ(content_type_of(path), type) << path;
    }
}

TEST(AssetServing, AFileThatDoesNotDecodeIsAnErrorNotAnotherFile) {
    const Bytes page = compress("<p>page</p>");
    // Four 0xff bytes do not form a valid stream.
    const Bytes kBroken{0xff, 0xff, 0xff, 0xff};
    // Halving the compressed bytes of a long body makes decoding run out of input partway through
    // the stream.
    Bytes truncated = compress(std::string(5000, 'x') + "tail");
    truncated.resize(truncated.size() / 2);
    const std::array<EmbeddedAsset, 3> assets{{
        {"/index.html", page},
        {"/broken.js", kBroken},
        {"/truncated.js", truncated},
    }};
    const AssetTable table(assets);
    for (const auto path : {"/broken.js", "/truncated.js"}) {
        const auto served = table.serve(path);
        ASSERT_FALSE(served) << path;
        EXPECT_TRUE(served.error().starts_with(std::string("Embedded asset ") + path +
                                               " does not decode: "))
            << served.error();
    }
    // The broken files do not stop the page from being served for an unknown path.
    EXPECT_EQ(table.serve("/other")->body, "<p>page</p>");
}

// Without "/index.html" an unknown path has no fallback, and the error names both the request and
// the missing page. An empty table refuses even the page's own path.
TEST(AssetServing, ATableWithoutAPageAnswersUnknownPathsWithAnError) {
    const Bytes script = compress("1");
    const std::array<EmbeddedAsset, 1> assets{{{"/app.js", script}}};
    const AssetTable table(assets);
    EXPECT_EQ(table.serve("/app.js")->body, "1");
    const auto served = table.serve("/");
    ASSERT_FALSE(served);
    EXPECT_EQ(served.error(), "No embedded asset for / and no page /index.html");
    EXPECT_FALSE(AssetTable({}).serve("/index.html"));
}

TEST(BrotliDecoding, WholeStreamsOnly) {
    // 1 << 20 is 1,048,576 bytes of one letter, which compresses to a small stream, so the decoder
    // must grow its output far past the input size.
    const std::string big(1 << 20, 'a');  // grows far beyond the stored size
    EXPECT_EQ(decode_brotli(compress(big)).value(), big);
    EXPECT_EQ(decode_brotli(compress("")).value(), "");

    Bytes trailing = compress("abc");
    trailing.push_back(0);
    // One zero byte after a complete stream is counted and refused, not ignored.
    EXPECT_EQ(decode_brotli(trailing).error(), "1 bytes after the end of the stream");
    // Empty input and a stream missing its last byte both count as ending early.
    EXPECT_EQ(decode_brotli({}).error(), "the stream ends early");
    Bytes cut = compress(big);
    cut.pop_back();
    EXPECT_EQ(decode_brotli(cut).error(), "the stream ends early");
    // Bytes that are not a stream must fail; only the failure is checked here, not its text.
    EXPECT_FALSE(decode_brotli(Bytes{0xff, 0x00, 0x13}));
}

}  // namespace
}  // namespace platform::shell::tests
