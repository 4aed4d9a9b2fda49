// scalvue-icon-files OUTPUT_DIR: writes the program's icon as the desktop expects it, the same
// picture as the window icon: hicolor/<n>x<n>/apps/scalvue.png for 16, 32, 128 and 256 pixels and
// hicolor/scalable/apps/scalvue.svg.

#include "startup/app_icon.hpp"

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

// Pixel sizes written as PNGs, each into its own hicolor/<n>x<n>/apps folder.
constexpr int kSizes[] = {16, 32, 128, 256};

// The picture of app_icon_rgba on a 256-unit canvas.
constexpr const char* kSvg =
    R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="256" height="256" viewBox="0 0 256 256">
  <rect width="256" height="256" rx="51.2" fill="#1e293b"/>
  <rect x="51.2" y="56.32" width="153.6" height="30.72" fill="#38bdf8"/>
  <rect x="51.2" y="112.64" width="112.64" height="30.72" fill="#38bdf8"/>
  <rect x="51.2" y="168.96" width="133.12" height="30.72" fill="#38bdf8"/>
</svg>
)svg";

// Renders the icon at size by size pixels and wraps the RGBA bytes without copying them, with
// alpha, 8 bits a sample and a row stride of size * 4; pixels must outlive the pixbuf, which is
// released at the end. On a failed save it prints the path and the GLib error and returns false.
bool write_png(int size, const std::filesystem::path& path) {
    const auto pixels = scalvue::startup::app_icon_rgba(size);
    GdkPixbuf* pixbuf = gdk_pixbuf_new_from_data(pixels.data(), GDK_COLORSPACE_RGB, TRUE, 8, size,
                                                 size, size * 4, nullptr, nullptr);
    GError* error = nullptr;
    const bool saved = gdk_pixbuf_save(pixbuf, path.c_str(), "png", &error, nullptr);
    if (!saved) {
        std::fprintf(stderr, "scalvue-icon-files: %s: %s\n", path.c_str(), error->message);
        g_error_free(error);
    }
    g_object_unref(pixbuf);
    return saved;
}

}  // namespace

// Exits 2 for a wrong argument count, 1 as soon as a PNG fails to save, and 0 after the SVG is
// written.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: scalvue-icon-files OUTPUT_DIR\n", stderr);
        return 2;
    }
    const std::filesystem::path hicolor = std::filesystem::path(argv[1]) / "hicolor";
    for (const int size : kSizes) {
        const auto folder = hicolor / (std::to_string(size) + "x" + std::to_string(size)) / "apps";
        // Also creates OUTPUT_DIR and hicolor when absent, does nothing when they exist, and
        // throws filesystem_error if it cannot create them.
        std::filesystem::create_directories(folder);
        if (!write_png(size, folder / "scalvue.png")) {
            return 1;
        }
    }
    const auto scalable = hicolor / "scalable" / "apps";
    std::filesystem::create_directories(scalable);
    std::ofstream(scalable / "scalvue.svg") << kSvg;
    return 0;
}
