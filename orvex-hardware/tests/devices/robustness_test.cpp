// Arbitrary bytes on the line, from a fixed seed: noise, invalid UTF-8, overlong lines, glued
// echoes and CR LF endings never crash or hang a parser or a poll, and every answer is a
// message or a decoding error.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "devices/device_scripts.hpp"
#include "orvex_hardware/devices/daskel_v3.hpp"
#include "orvex_hardware/devices/daskel_v3_parsers.hpp"
#include "orvex_hardware/devices/number.hpp"
#include "orvex_hardware/devices/rilvane_v3.hpp"
#include "orvex_hardware/devices/rilvane_v3_parsers.hpp"
#include "orvex_hardware/devices/rilvane_v4.hpp"
#include "orvex_hardware/devices/rilvane_v4_parsers.hpp"
#include "support/fake_serial.hpp"

namespace {

using namespace orvex_hardware;
using namespace orvex_hardware::devices;
using orvex_hardware::testing::FakeDevice;
using orvex_hardware::testing::FakeOpener;

// Pieces of real traffic, so that the noise often comes close to something the parsers know.
const std::vector<std::string> kFragments{
    "Axis ",
    "Axis Status: ",
    "Echo Mode = ",
    "Output Mode now set to ",
    "Keyboard output mode is ",
    "Delimiter = ",
    "Serial Record Marker is now ",
    "Marker Mode = ",
    "Terminator = ",
    "reports position ",
    " in MM",
    "in Inches",
    "Scale direction for axis ",
    "Long ABS scale operation for axis ",
    "Long scale operation for axis ",
    " is ",
    " output port is: ",
    " Scaler value is ",
    " linear multiplier value now ",
    " Resolution is ",
    "Keyboard Delimiter for axis ",
    ", index: ",
    " Keyboard Delimiter ",
    " is now: ",
    " Sensitivity is ",
    "RF channel selection is ",
    "Associate Transmitters (Learning) is ",
    "No transmitter associated with ID.",
    "Cannot complete command.  RF Axis has not yet reported.",
    " has not reported",
    " is an SPC transmitter.  This command not allowed.",
    "unprogrammed",
    "SPC Type",
    "Encoder Type: 1",
    "on.",
    "off",
    "<tab>",
    "<CR/LF>.",
    "Enabled.",
    "Disabled",
    "<ARROW_UP>.",
    "stat",
    "r ",
    "e\n",
    "LM 1 1.00000",
    "DR 1 4",
    "ES 2 3",
    "*",
    "MM",
    "IN",
    "FT",
    "\t",
    " ",
    ",",
    "1",
    "3",
    "8",
    "9",
    "12",
    "-3.000",
    "12.5",
    ".5",
    "1e308",
    "1e-400",
    "nan",
    "inf",
    "+F",
    "0F",
    "\r",
    "\n",
    "\r\n",
    "\n\r",
    "\f",
    "\v",
    "\xff",
    "\xc3",
    "\xc3\xa9",
    "\xe2\x82",
    "\xf0\x9f\x98\x80",
    std::string(1, '\0'),
};

// Builds one line from 1 to 12 pieces. Each piece has a 1 in 10 chance of being 1 to 8 random
// bytes, which may include NUL and stray UTF-8 lead or continuation bytes. It has another 1 in 10
// chance of being a run of 'x', and is otherwise one of the known fragments. The generator is the
// only state, so a given seed always yields the same sequence of lines on a given standard
// library.
std::string noise(std::mt19937& rng) {
    std::string out;
    const int pieces = std::uniform_int_distribution<int>(1, 12)(rng);
    for (int i = 0; i < pieces; ++i) {
        switch (std::uniform_int_distribution<int>(0, 9)(rng)) {
            case 0: {  // raw bytes
                const int count = std::uniform_int_distribution<int>(1, 8)(rng);
                for (int j = 0; j < count; ++j) {
                    out.push_back(
                        static_cast<char>(std::uniform_int_distribution<int>(0, 255)(rng)));
                }
                break;
            }
            case 1:  // an overlong run, now and then without any line end
                // The run length is drawn from 100 to 3000 inclusive, long enough to exceed any
                // real reply.
                out.append(
                    static_cast<std::size_t>(std::uniform_int_distribution<int>(100, 3000)(rng)),
                    'x');
                break;
            default:
                // `uniform_int_distribution` is inclusive at both ends, hence `size() - 1` as the
                // upper bound.
                out += kFragments[std::uniform_int_distribution<std::size_t>(
                    0, kFragments.size() - 1)(rng)];
        }
    }
    return out;
}

// A successful result or any non-I/O error passes. A parser must never report an `IoError`, since
// it only sees a string. A `SerialParseError` must carry a non-null, non-empty message. The
// ASSERTs here only leave this helper, so the caller checks `HasFatalFailure` itself.
template <class T>
void expect_sound(const ParseResult<T>& result) {
    if (!result) {
        const SerialError& error = result.error();
        ASSERT_FALSE(std::holds_alternative<IoError>(error));
        if (const auto* parse = std::get_if<SerialParseError>(&error)) {
            ASSERT_NE(parse->message, nullptr);
            EXPECT_GT(std::string_view(parse->message).size(), 0u);
        }
    }
}

// A failed poll may carry any error except `IoError`. On success the message variant is visited.
// Alternatives with a `metres` field must have an axis index below `axes` and a finite value.
// Alternatives with a `text` field must decode as UTF-8. The `requires` checks drop these
// assertions for alternatives that lack the field, so any message type compiles.
template <class Message>
void expect_sound_poll(const platform::Result<Message, SerialError>& result, std::size_t axes) {
    if (!result) {
        ASSERT_FALSE(std::holds_alternative<IoError>(result.error())) << debug_form(result.error());
        return;
    }
    std::visit(
        [&](const auto& message) {
            if constexpr (requires { message.metres; }) {
                EXPECT_LT(message.axis_index, axes);
                EXPECT_TRUE(std::isfinite(message.metres));
            }
            if constexpr (requires { message.text; }) {
                EXPECT_TRUE(string_from_utf8(message.text).has_value());
            }
        },
        *result);
}

// Runs 20000 noise lines through every parser of all three device families and through
// `parse_position_value`, after `trim_line_whitespace`. A position that does parse must be finite,
// so overflow such as "1e308" scaled up or NaN text may not leak through.
TEST(Robustness, ParsersTakeAnyLine) {
    // A fixed seed makes every run see the same lines, so the iteration number from `SCOPED_TRACE`
    // points to a reproducible input.
    std::mt19937 rng(20240611);
    for (int i = 0; i < 20000; ++i) {
        const std::string raw = noise(rng);
        const std::string_view line = trim_line_whitespace(raw);
        SCOPED_TRACE(i);
        expect_sound(rilvane_v4::parse_echo_mode(line));
        expect_sound(rilvane_v4::parse_output_mode(line));
        expect_sound(rilvane_v4::parse_keyboard_output_mode(line));
        expect_sound(rilvane_v4::parse_delimiter(line));
        expect_sound(rilvane_v4::parse_record_marker(line));
        expect_sound(rilvane_v4::parse_terminator(line));
        expect_sound(rilvane_v4::parse_units(line));
        expect_sound(rilvane_v4::parse_scale_direction(line));
        expect_sound(rilvane_v4::parse_long_scale_usage(line));
        expect_sound(rilvane_v4::parse_output_port(line));
        expect_sound(rilvane_v4::parse_linear_multiplier(line));
        expect_sound(rilvane_v4::parse_display_resolution(line));
        expect_sound(rilvane_v4::parse_keyboard_delimiter(line));
        expect_sound(rilvane_v4::parse_axis_status(line));
        expect_sound(daskel_v3::parse_echo_mode(line));
        expect_sound(daskel_v3::parse_output_mode(line));
        expect_sound(daskel_v3::parse_delimiter(line));
        expect_sound(daskel_v3::parse_record_marker(line));
        expect_sound(daskel_v3::parse_terminator(line));
        expect_sound(daskel_v3::parse_units(line));
        expect_sound(daskel_v3::parse_scale_direction(line));
        expect_sound(daskel_v3::parse_long_scale_usage(line));
        expect_sound(daskel_v3::parse_linear_multiplier(line));
        expect_sound(daskel_v3::parse_display_resolution(line));
        expect_sound(daskel_v3::parse_encoder_sensitivity(line));
        expect_sound(daskel_v3::parse_axis_status(line));
        expect_sound(rilvane_v3::parse_output_mode(line));
        expect_sound(rilvane_v3::parse_delimiter(line));
        expect_sound(rilvane_v3::parse_echo_mode(line));
        expect_sound(rilvane_v3::parse_record_marker(line));
        expect_sound(rilvane_v3::parse_terminator(line));
        expect_sound(rilvane_v3::parse_association_mode(line));
        expect_sound(rilvane_v3::parse_rf_channel(line));
        expect_sound(rilvane_v3::parse_units(line));
        expect_sound(rilvane_v3::parse_scale_direction(line));
        expect_sound(rilvane_v3::parse_long_scale_usage(line));
        expect_sound(rilvane_v3::parse_transmitter(line));
        const auto position = parse_position_value(line);
        if (position) {
            EXPECT_TRUE(std::isfinite(*position));
        }
        // This stops at the first fatal failure inside `expect_sound` instead of repeating it for
        // each of the remaining lines.
        if (HasFatalFailure()) {
            return;
        }
    }
}

// Feeds noise in chunks and polls a bounded number of times after each; the polls answer
// whatever arrives, idle polls send their commands, and the device stays usable throughout.
template <class Device, class Script>
void shake(Script script, std::string_view line_end, std::size_t axes, unsigned seed) {
    // The fake is loaded with the script's replies using this device's line ending, so commands
    // sent by idle polls get real answers mixed in with the noise.
    auto fake = std::make_shared<FakeDevice>();
    test::add_replies(*fake, script, line_end);
    FakeOpener opener;
    opener.add_device("noisy", fake);
    // Opening must succeed at 9600 before shaking; otherwise `device` is empty and the loop below
    // could not run.
    auto device = Device::open(opener, "noisy", SerialBaudRate::B9600);
    ASSERT_TRUE(device.has_value()) << debug_form(device.error());

    std::mt19937 rng(seed);
    // 1500 chunks with 24 polls each is 36000 polls. The fixed bound ends the test even when every
    // poll returns an error.
    for (int chunk = 0; chunk < 1500; ++chunk) {
        fake->send(noise(rng));
        for (int poll = 0; poll < 24; ++poll) {
            expect_sound_poll(device->poll(), axes);
            // Qualified because `shake` is a free function, not a test-fixture member. It stops at
            // the first fatal failure in `expect_sound_poll`.
            if (::testing::Test::HasFatalFailure()) {
                return;
            }
        }
    }
    // A well-formed position still comes through after all that.
    fake->send(std::string(line_end) + "1.5\tMM\t1" + std::string(line_end));
    bool seen = false;
    // Up to 5000 polls give the device time to work through any queued replies and noise before
    // the position appears. The loop ends as soon as it does.
    for (int poll = 0; poll < 5000 && !seen; ++poll) {
        auto result = device->poll();
        if (result) {
            seen = std::visit(
                [](const auto& message) {
                    if constexpr (requires { message.metres; }) {
                        // This is exact double equality, so the unit conversion must produce the
                        // same value as the literal 0.0015.
                        return message.axis_index == 0 && message.metres == 0.0015;
                    }
                    return false;
                },
                *result);
        }
    }
    EXPECT_TRUE(seen);
}

TEST(Robustness, RilvaneV4PollsTakeAnyBytes) {
    // The arguments are the line ending the device uses, the axis count that bounds reported
    // indices, and a per-device seed. The Daskel family reports 3 axes and the Rilvane families 8;
    // Rilvane V3 ends lines with CR.
    shake<rilvane_v4::RilvaneV4Device>(test::rilvane_v4_script(), "\n", 8, 1);
}

TEST(Robustness, DaskelV3PollsTakeAnyBytes) {
    shake<daskel_v3::DaskelV3Device>(test::daskel_v3_script(), "\n", 3, 2);
}

TEST(Robustness, RilvaneV3PollsTakeAnyBytes) {
    shake<rilvane_v3::RilvaneV3Device>(test::rilvane_v3_script(), "\r", 8, 3);
}

}  // namespace
