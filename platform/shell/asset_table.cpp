/*
 * Serves the embedded web files. The constructor indexes the Brotli blobs by request path, and
 * resolve maps a request to one of those keys, with the page as fallback. serve then looks the key
 * up again, decodes it with Brotli's streaming decoder and tags it with a content type chosen by
 * extension.
 */
#include "platform/shell/asset_table.hpp"

#include <brotli/decode.h>
#include <fmt/core.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <utility>

namespace platform::shell {

namespace {

struct ContentType {
    std::string_view extension;
    std::string_view type;
};

// Matched in order against the exact, case-sensitive extension with its dot, so ".JS" is sent as
// opaque bytes.
constexpr std::array<ContentType, 12> kContentTypes{{
    {".html", "text/html"},
    {".js", "text/javascript"},
    {".mjs", "text/javascript"},
    {".css", "text/css"},
    {".woff2", "font/woff2"},
    {".woff", "font/woff"},
    {".json", "application/json"},
    {".svg", "image/svg+xml"},
    {".png", "image/png"},
    {".ico", "image/x-icon"},
    {".webp", "image/webp"},
    {".txt", "text/plain"},
}};

constexpr std::string_view kOpaqueBytes = "application/octet-stream";

struct DecoderDeleter {
    void operator()(BrotliDecoderState* state) const { BrotliDecoderDestroyInstance(state); }
};

}  // namespace

AssetTable::AssetTable(std::span<const EmbeddedAsset> assets) {
    for (const auto& asset : assets) {
        // emplace leaves an existing key untouched, so the first file given for a path stays.
        by_path_.emplace(asset.path, asset.brotli);
    }
}

std::string_view AssetTable::resolve(std::string_view request_path) const {
    // Returns the map's own key, never the argument, so the result stays valid after the local
    // candidate string changes or dies; an empty view means not found.
    const auto key_of = [this](std::string_view path) -> std::string_view {
        const auto found = by_path_.find(path);
        return found == by_path_.end() ? std::string_view{} : found->first;
    };
    if (auto key = key_of(request_path); !key.empty()) {
        return key;
    }
    std::string_view path = request_path;
    // Only one slash goes: "/docs/" becomes "/docs" and is tried as "/docs", "/docs.html", then
    // "/docs/index.html"; "/" becomes empty and gets the page.
    if (path.ends_with('/')) {
        path.remove_suffix(1);
    }
    if (path.empty()) {
        return kPage;
    }
    std::string candidate(path);
    for (const std::string_view suffix :
         {std::string_view{}, std::string_view(".html"), std::string_view("/index.html")}) {
        // Cut back to the bare path before each suffix, dropping the previous one.
        candidate.resize(path.size());
        candidate += suffix;
        if (auto key = key_of(candidate); !key.empty()) {
            return key;
        }
    }
    return kPage;
}

platform::Result<ServedAsset, std::string> AssetTable::serve(std::string_view request_path) const {
    const std::string_view path = resolve(request_path);
    const auto found = by_path_.find(path);
    if (found == by_path_.end()) {
        return platform::err(
            fmt::format("No embedded asset for {} and no page {}", request_path, kPage));
    }
    auto body = decode_brotli(found->second);
    if (!body) {
        return platform::err(
            fmt::format("Embedded asset {} does not decode: {}", path, body.error()));
    }
    // The type follows the resolved path, so a fallback is sent with the page's type.
    return ServedAsset{std::string(path), content_type_of(path), std::move(body).value()};
}

std::string_view content_type_of(std::string_view path) {
    const auto slash = path.rfind('/');
    // Only the last segment counts, so "/v1.2/readme" has no extension.
    const auto name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    const auto dot = name.rfind('.');
    if (dot == std::string_view::npos) {
        return kOpaqueBytes;
    }
    const auto extension = name.substr(dot);
    for (const auto& entry : kContentTypes) {
        if (entry.extension == extension) {
            return entry.type;
        }
    }
    return kOpaqueBytes;
}

platform::Result<std::string, std::string> decode_brotli(std::span<const unsigned char> stream) {
    std::unique_ptr<BrotliDecoderState, DecoderDeleter> decoder(
        BrotliDecoderCreateInstance(nullptr, nullptr, nullptr));
    if (!decoder) {
        return platform::err(std::string("the decoder could not be created"));
    }
    std::string out;
    // Starts at the input size, at least 64 bytes, and doubles whenever the decoder wants room:
    // 100 bytes decoding to 500 grow 100, 200, 400, 800, then are cut to 500.
    out.resize(std::max<std::size_t>(stream.size(), 64));
    std::size_t available_in = stream.size();
    const std::uint8_t* next_in = stream.data();
    std::size_t written = 0;
    for (;;) {
        std::size_t available_out = out.size() - written;
        // Recomputed each pass because the resize may have moved the buffer.
        auto* next_out = reinterpret_cast<std::uint8_t*>(out.data() + written);
        const auto result = BrotliDecoderDecompressStream(decoder.get(), &available_in, &next_in,
                                                          &available_out, &next_out, nullptr);
        written = out.size() - available_out;
        switch (result) {
            case BROTLI_DECODER_RESULT_SUCCESS:
                if (available_in != 0) {
                    return platform::err(
                        fmt::format("{} bytes after the end of the stream", available_in));
                }
                out.resize(written);
                return out;
            case BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT:
                out.resize(out.size() * 2);
                break;
            case BROTLI_DECODER_RESULT_NEEDS_MORE_INPUT:
                // The whole stream was passed in at once, so no more input can come.
                return platform::err(std::string("the stream ends early"));
            case BROTLI_DECODER_RESULT_ERROR:
            default:
                return platform::err(std::string(
                    BrotliDecoderErrorString(BrotliDecoderGetErrorCode(decoder.get()))));
        }
    }
}

}  // namespace platform::shell
