/*
 * Serves a small test page and its script from an asset table, both Brotli-compressed. The page
 * loads /page.js, whose script records that it ran and counts clicks in the capture phase. It also
 * carries three links: one that opens in place, one that opens a new window and one to a file URL.
 * The compressed bytes and the table are built once, on the first call, and kept in function
 * statics.
 */
#include "test_page.hpp"

#include <brotli/encode.h>

#include <string>
#include <string_view>
#include <vector>

namespace scalvue::window_tests {

namespace {

constexpr std::string_view kPage = R"html(<!doctype html>
<html><head><meta charset="utf-8"><title>window test page</title>
<style>a { display: block; height: 40px; line-height: 40px; }</style>
<script src="/page.js"></script></head>
<body><p id="root">window test page</p>
<a id="away" href="https://example.com/away">away</a>
<a id="blank" href="https://example.com/blank" target="_blank">blank</a>
<a id="file" href="file:///etc/hostname" target="_blank">file</a>
</body></html>
)html";

constexpr std::string_view kScript =
    "window.pageScriptRan = true;\n"
    "window.clicks = 0;\n"
    "document.addEventListener(\"click\", () => { window.clicks += 1; }, true);\n";

std::vector<unsigned char> compress(std::string_view text) {
    // The buffer starts at Brotli's worst-case size for the input, then is cut to the size the
    // encoder writes back through `size`.
    std::vector<unsigned char> out(BrotliEncoderMaxCompressedSize(text.size()));
    std::size_t size = out.size();
    BrotliEncoderCompress(BROTLI_DEFAULT_QUALITY, 22, BROTLI_MODE_TEXT, text.size(),
                          reinterpret_cast<const std::uint8_t*>(text.data()), &size, out.data());
    out.resize(size);
    return out;
}

}  // namespace

const platform::shell::AssetTable& test_page_assets() {
    static const std::vector<unsigned char> page = compress(kPage);
    static const std::vector<unsigned char> script = compress(kScript);
    static const platform::shell::EmbeddedAsset assets[] = {{"/index.html", page},
                                                            {"/page.js", script}};
    static const platform::shell::AssetTable table(assets);
    return table;
}

}  // namespace scalvue::window_tests
