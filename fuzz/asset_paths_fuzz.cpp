// Asset path resolution with any request path the web view may ask for, and Brotli decoding of
// any bytes. A path always resolves to a key of the table or to the page, and serving it either
// answers with that file or fails with a reason.

#include "platform/shell/asset_table.hpp"

#include <fuzzer/FuzzedDataProvider.h>

#include <array>
#include <cstdlib>
#include <string>

namespace {

using platform::shell::AssetTable;
using platform::shell::EmbeddedAsset;

// The shortest complete Brotli stream: empty content.
constexpr std::array<unsigned char, 1> kEmpty{0x06};
// Not a Brotli stream at all.
constexpr std::array<unsigned char, 3> kBroken{0xff, 0xff, 0xff};

constexpr std::array<EmbeddedAsset, 6> kAssets{{
    {"/index.html", kEmpty},
    {"/about.html", kEmpty},
    {"/docs/index.html", kEmpty},
    {"/assets/app-Ab12.js", kEmpty},
    {"/assets/odd name#1.bin", kBroken},
    {"/assets/", kEmpty},
}};

bool is_key(std::string_view path) {
    for (const EmbeddedAsset& asset : kAssets) {
        if (asset.path == path) {
            return true;
        }
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const AssetTable table(kAssets);
    FuzzedDataProvider input(data, size);
    const std::string request = input.ConsumeRandomLengthString(256);
    const std::string_view resolved = table.resolve(request);
    if (!is_key(resolved)) {
        std::abort();
    }
    if (auto served = table.serve(request); served && served->path != resolved) {
        std::abort();
    }
    const auto stream = input.ConsumeRemainingBytes<unsigned char>();
    (void)platform::shell::decode_brotli(stream);
    return 0;
}
