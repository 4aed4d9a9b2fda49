/*
 * Draws the icon by supersampling. shape_at sorts a point of the unit square into outside,
 * background or bar. app_icon_rgba averages the colours of the covered samples of each pixel on a
 * kSamples by kSamples grid, and sets alpha to the fraction of samples covered. No state is kept
 * between calls.
 */
#include "startup/app_icon.hpp"

#include <algorithm>
#include <array>
#include <cmath>

namespace scalvue::startup {

namespace {

// Channels on the 0 to 255 scale, kept as doubles so that samples can be summed before rounding.
struct Colour {
    double r, g, b;
};

constexpr Colour kBackground{30, 41, 59};
constexpr Colour kBar{56, 189, 248};
// Samples per pixel along each axis, for smooth edges at every size.
constexpr int kSamples = 4;

// The picture in a unit square: 0 outside, 1 background, 2 bar.
int shape_at(double x, double y) {
    constexpr double kRadius = 0.2;
    // Clamping into the inner square [0.2, 0.8] gives its nearest point. The distance to that
    // point exceeds kRadius only beyond a rounded corner: (0.05, 0.05) clamps to (0.2, 0.2),
    // distance about 0.212, so outside.
    const double cx = std::clamp(x, kRadius, 1.0 - kRadius);
    const double cy = std::clamp(y, kRadius, 1.0 - kRadius);
    if (std::hypot(x - cx, y - cy) > kRadius) {
        return 0;
    }
    // Three bars of a read-out, each ending at its own length.
    constexpr std::array<double, 3> kBarTop = {0.22, 0.44, 0.66};
    constexpr std::array<double, 3> kBarEnd = {0.80, 0.64, 0.72};
    for (std::size_t i = 0; i < kBarTop.size(); ++i) {
        // Each bar is 0.12 tall from its top and starts at x 0.2; y 0.5 lies in the second bar
        // (0.44 to 0.56) only for x in [0.2, 0.64).
        if (y >= kBarTop[i] && y < kBarTop[i] + 0.12 && x >= 0.2 && x < kBarEnd[i]) {
            return 2;
        }
    }
    return 1;
}

}  // namespace

std::vector<unsigned char> app_icon_rgba(int size) {
    std::vector<unsigned char> pixels(static_cast<std::size_t>(size) * size * 4);
    for (int py = 0; py < size; ++py) {
        for (int px = 0; px < size; ++px) {
            double r = 0, g = 0, b = 0, covered = 0;
            for (int sy = 0; sy < kSamples; ++sy) {
                for (int sx = 0; sx < kSamples; ++sx) {
                    // Sample centres sit at (s + 0.5) / kSamples inside the pixel; for px 0, sx 0
                    // and size 16 that is 0.125 / 16.
                    const double x = (px + (sx + 0.5) / kSamples) / size;
                    const double y = (py + (sy + 0.5) / kSamples) / size;
                    const int shape = shape_at(x, y);
                    if (shape == 0) {
                        continue;
                    }
                    const Colour& colour = shape == 2 ? kBar : kBackground;
                    r += colour.r;
                    g += colour.g;
                    b += colour.b;
                    covered += 1;
                }
            }
            auto* pixel = &pixels[(static_cast<std::size_t>(py) * size + px) * 4];
            // The colour is the mean over covered samples only, so edge pixels keep full colour
            // and fade through alpha instead. An uncovered pixel keeps the zero-initialised
            // colour. With 8 of 16 samples covered, alpha is lround(127.5) = 128.
            if (covered > 0) {
                pixel[0] = static_cast<unsigned char>(std::lround(r / covered));
                pixel[1] = static_cast<unsigned char>(std::lround(g / covered));
                pixel[2] = static_cast<unsigned char>(std::lround(b / covered));
            }
            pixel[3] =
                static_cast<unsigned char>(std::lround(255.0 * covered / (kSamples * kSamples)));
        }
    }
    return pixels;
}

}  // namespace scalvue::startup
