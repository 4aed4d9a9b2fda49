#pragma once

// The web UI carried inside the executable: every file of its build, Brotli-compressed, found by
// its exact request path and decoded anew on each request. Nothing is read from disk or cached.
// The table is immutable, so requests may be served from any thread at once.

#include "platform/core/result.hpp"

#include <span>
#include <string>
#include <string_view>
#include <unordered_map>

namespace platform::shell {

struct EmbeddedAsset {
    // The request path, with its leading "/": "/index.html", "/assets/index-3f2a.js".
    std::string_view path;
    // One complete Brotli stream.
    std::span<const unsigned char> brotli;
};

struct ServedAsset {
    // The path actually served: the page's for a fallback.
    std::string path;
    std::string_view content_type;
    std::string body;
};

class AssetTable {
  public:
    static constexpr std::string_view kPage = "/index.html";

    // `assets` (paths and bytes) must outlive the table; a path given twice keeps its first file.
    explicit AssetTable(std::span<const EmbeddedAsset> assets);

    // The table's key that answers `request_path`, the URI's path only ("/", "/assets/x.js"):
    // the path itself when it is a key (exact, case-sensitive); else, with one trailing "/"
    // removed, the path, the path with ".html", or the path with "/index.html"; else the page.
    // The root is the page. Pure: it only looks at the keys.
    std::string_view resolve(std::string_view request_path) const;

    // Decodes the file `resolve` names. Fails when even the page is missing, or when the file
    // found does not decode, rather than answering with something else.
    platform::Result<ServedAsset, std::string> serve(std::string_view request_path) const;

    std::size_t size() const { return by_path_.size(); }

  private:
    std::unordered_map<std::string_view, std::span<const unsigned char>> by_path_;
};

// Our own table of content types, by the served path's extension; unknown ones are sent as
// opaque bytes.
std::string_view content_type_of(std::string_view path);

// The whole of one Brotli stream, or the decoder's error. A stream that ends early or carries
// bytes after its end is an error too.
platform::Result<std::string, std::string> decode_brotli(std::span<const unsigned char> stream);

}  // namespace platform::shell
