// Every file of an embedded folder comes back byte for byte from its generated table. Built once
// per embedded folder: EMBEDDED_FOLDER, EMBEDDED_HEADER and EMBEDDED_TABLE name it.

#include EMBEDDED_HEADER

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

namespace fs = std::filesystem;

// Reading in binary mode gives the bytes exactly as they are on disk, so line endings take part in
// the comparison unchanged.
std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(EmbeddedFiles, EveryFileRoundTripsByteForByte) {
    const auto& table = EMBEDDED_TABLE();
    const fs::path folder = EMBEDDED_FOLDER;
    std::size_t files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (!entry.is_regular_file()) {
            continue;
        }
        ++files;
        // A key is the path relative to the folder, with forward slashes and a leading slash; for
        // example sub/app.js under the folder becomes /sub/app.js.
        const std::string key = "/" + entry.path().lexically_relative(folder).generic_string();
        const auto served = table.serve(key);
        ASSERT_TRUE(served) << key << ": " << served.error();
        EXPECT_EQ(served->path, key);
        EXPECT_EQ(served->content_type, platform::shell::content_type_of(key)) << key;
        // With EXPECT_TRUE, a mismatch reports only the key and the word differs, not both bodies.
        EXPECT_TRUE(served->body == read_file(entry.path())) << key << " differs";
    }
    // An empty folder would otherwise pass without checking anything.
    EXPECT_GT(files, 0u);
    // Each file was found in the table, so equal counts mean that the table holds no path beyond
    // the folder's files.
    EXPECT_EQ(table.size(), files) << "the table holds files the folder does not";
}

TEST(EmbeddedFiles, TheRootAndUnknownPathsServeThePage) {
    const auto& table = EMBEDDED_TABLE();
    const auto page = read_file(fs::path(EMBEDDED_FOLDER) / "index.html");
    // The root, the empty path, a path without its leading slash, a different case and an absent
    // file all come back as index.html, under its own path and as text/html.
    for (const auto path : {"/", "", "index.html", "/INDEX.HTML", "/no/such/file.js"}) {
        const auto served = table.serve(path);
        ASSERT_TRUE(served) << path << ": " << served.error();
        EXPECT_EQ(served->path, "/index.html") << path;
        EXPECT_EQ(served->content_type, "text/html") << path;
        EXPECT_TRUE(served->body == page) << path;
    }
}

}  // namespace
