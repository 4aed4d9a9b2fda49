/*
 * Connects to the multiplexer, reads back all of its settings and turns its incoming lines into
 * messages. open() identifies the device by its LF-terminated banner, then reads the device rows,
 * the axis rows and the status, and builds the device only once none of these reads has failed.
 * poll() hands poll_one_line an idle step, which runs status_cadence_step over command_queue_, and
 * a decoder. The decoder drops echoes, tries the position layouts and otherwise falls back to
 * reply decoding, which updates reported_settings_ and reported_status_. write_settings feeds a
 * SettingWriter over command_queue_, the same queue the idle step draws from.
 */
#include "orvex_hardware/devices/daskel_v3.hpp"

#include <tuple>

#include "device_open.hpp"
#include "orvex_hardware/devices/daskel_v3_parsers.hpp"
#include "orvex_hardware/devices/number.hpp"
#include "poll_lines.hpp"
#include "reply_decoder.hpp"
#include "setting_table.hpp"
#include "setting_writer.hpp"

namespace orvex_hardware::devices::daskel_v3 {

namespace {

using Axis = DaskelV3AxisSettings;

// The multiplexer's settings, walked as setting_table.hpp says.
constexpr std::tuple kDeviceRows{
    device_row<message::EchoMode>("e", "E", parse_echo_mode, &DaskelV3Settings::echo_mode),
    device_row<message::OutputMode>("o", "O", parse_output_mode, &DaskelV3Settings::output_mode),
    device_row<message::Delimiter>("d", "D", parse_delimiter, &DaskelV3Settings::delimiter),
    device_row<message::SerialRecordMarker>("m", "M", parse_record_marker,
                                            &DaskelV3Settings::record_marker),
    device_row<message::Terminator>("t", "T", parse_terminator, &DaskelV3Settings::terminator),
};
// Among the axis rows, only the linear multiplier names its value type and supplies a formatter
// for writing the value back.
constexpr std::tuple kAxisRows{
    axis_row("u", "U", parse_units, &Axis::reported_units),
    axis_row("s", "S", parse_scale_direction, &Axis::scale_direction),
    axis_row("g", "G", parse_long_scale_usage, &Axis::long_scale_usage),
    axis_row<LinearMultiplier>("lm", "LM", parse_linear_multiplier, &Axis::linear_multiplier,
                               format_linear_multiplier),
    axis_row("dr", "DR", parse_display_resolution, &Axis::display_resolution),
    axis_row("es", "ES", parse_encoder_sensitivity, &Axis::encoder_sensitivity),
};

// These are the error texts and the character that position_axis receives when it checks the axis
// token of a position line.
constexpr PositionTexts kPositionTexts{"Invalid axis index string", "Invalid axis index", '3'};

// Length of an echoed "DR n v" or "ES n v" without its line end: a reply glued to such an echo
// begins right after it.
constexpr std::size_t kEchoedSettingLength = 6;

// These are the set commands whose echo can carry the confirmation on the same line. decode strips
// kEchoedSettingLength bytes from the front of such lines.
constexpr PrefixSet kEchoedSettings{"LM ", "DR ", "ES "};

// A line that begins with any of these is a command echo and decodes to Nothing. The test runs
// before trim_end, so the entries ending in "\n" still see the line end.
constexpr PrefixSet kEchoes{"stat", "r ", "e\n", "o\n", "d\n", "m\n", "t\n", "u ",
                            "s ",   "g ", "lm ", "dr ", "es ", "E ",  "O ",  "D ",
                            "M ",   "T ", "U ",  "S ",  "G ",  "LM ", "DR ", "ES "};

// Holds the token indexes of the value and the axis, and the factor that turns the value into
// metres.
struct Layout {
    std::size_t value;
    std::size_t axis;
    double metres_per_unit;
};

constexpr double kMm = 0.001;
constexpr double kInch = 0.0254;

// Where value and axis stand, when the tokens form one of the multiplexer's position layouts.
std::optional<Layout> position_layout(const LineTokens& t) {
    // Examples: "12.5 1" has the value first and the axis second, in millimetres. "* 12.5 2" skips
    // a leading star. "12.5 IN 2" names its unit between the value and the axis.
    if (t.size() == 2) {
        return Layout{0, 1, kMm};
    }
    if (t.size() == 3) {
        if (t[0] == "*") {
            return Layout{1, 2, kMm};
        }
        if (t[1] == "MM") {
            return Layout{0, 2, kMm};
        }
        if (t[1] == "IN") {
            return Layout{0, 2, kInch};
        }
        return std::nullopt;
    }
    // With four or more tokens, a unit after the value is tested before the starred form, and any
    // tokens after the axis are ignored.
    if (t.size() >= 4) {
        if (t[1] == "MM") {
            return Layout{0, 2, kMm};
        }
        if (t[0] == "*" && t[2] == "MM") {
            return Layout{1, 3, kMm};
        }
        if (t[1] == "IN") {
            return Layout{0, 2, kInch};
        }
        if (t[0] == "*" && t[2] == "IN") {
            return Layout{1, 3, kInch};
        }
    }
    // Any other shape, including a single token, is not a position, and decode passes it to reply
    // decoding.
    return std::nullopt;
}

}  // namespace

platform::Result<DaskelV3Device, ConnectionError> DaskelV3Device::open(
    const platform::serial::Opener& opener, std::string_view port_name, SerialBaudRate baud) {
    auto link = open_and_identify(opener, port_name, baud, kLf, kMultiplexerBanner);
    if (!link) {
        return platform::err(std::move(link).error());
    }
    DaskelV3Settings settings;
    std::uint8_t status = 0;
    // No error is checked between these reads. The reader keeps any failure, and failure() is
    // tested once, after all of them.
    SettingReader reader(*link, kLf, port_name, baud);
    reader.read_device(kDeviceRows, settings);
    reader.read_axes(kAxisRows, settings.axis_settings);
    // Unlike the receivers, a multiplexer must answer the status query.
    reader.read(status_command, parse_axis_status, status);
    if (reader.failure()) {
        return platform::err(*reader.failure());
    }

    // A failed read has already returned before this point, so the link moves into a device only
    // with fully read settings and status.
    DaskelV3Device device(std::move(*link), port_name, baud);
    device.reported_settings_ = settings;
    device.reported_status_ = status;
    return device;
}

DaskelV3Device::DaskelV3Device(IdentifiedLink link, std::string_view port_name, SerialBaudRate baud)
    : DeviceConnection(std::move(link), port_name, baud, kAxisCount) {}

platform::Result<DaskelV3Message, SerialError> DaskelV3Device::poll() {
    return poll_one_line<DaskelV3Message>(
        *port_, receive_buffer_, [this] { return idle_step(); },
        [this](std::string_view raw) { return decode(raw); });
}

platform::Result<DaskelV3Message, SerialError> DaskelV3Device::idle_step() {
    // The multiplexer is always asked: open made sure that it answers.
    const bool kAskStatus = true;
    if (auto sent = status_cadence_step(*port_, command_queue_, idle_polls_,
                                        {queue_period, status_period, status_command}, kAskStatus);
        !sent) {
        return platform::err(std::move(sent).error());
    }
    return DaskelV3Message{message::Nothing{}};
}

platform::Result<DaskelV3Message, SerialError> DaskelV3Device::decode(std::string_view raw) {
    // The multiplexer echoes a set command and may put its confirmation right behind it.
    if (raw.size() >= 13 && kEchoedSettings.begins(raw)) {
        raw.remove_prefix(kEchoedSettingLength);
    }
    if (trim_line_whitespace(raw).empty() || kEchoes.begins(raw)) {
        return DaskelV3Message{message::Nothing{}};
    }
    const std::string_view line = trim_end(raw);

    // The line is split on the delimiter from the last reported settings. A delimiter change
    // therefore takes effect once decode_reply has stored its reply.
    const LineTokens tokens(line, delimiter_character(reported_settings_.delimiter));
    if (const auto layout = position_layout(tokens)) {
        auto axis = position_axis(tokens[layout->axis], kPositionTexts);
        // A line that has a position shape but a bad axis or value is an error; it is not retried
        // as a reply.
        if (!axis) {
            return platform::err(std::move(axis).error());
        }
        auto value = parse_position_value(tokens[layout->value]);
        if (!value) {
            return platform::err(std::move(value).error());
        }
        // Example: "12.5 IN 2" becomes a Position of 12.5 × 0.0254 = 0.3175 on the axis that
        // position_axis derives from "2".
        return DaskelV3Message{message::Position{*axis, *value * layout->metres_per_unit}};
    }
    return decode_reply(line);
}

platform::Result<DaskelV3Message, SerialError> DaskelV3Device::decode_reply(std::string_view line) {
    // The status lambda records each decoded status in reported_status_ before reporting it. The
    // store_settings calls receive reported_settings_ and its axis settings as the places to write
    // decoded values.
    return ReplyDecoder<DaskelV3Message, message::AxisSetting>(line)
        .reply(parse_axis_status,
               [this](std::uint8_t v) {
                   reported_status_ = v;
                   return message::StatusReport{v};
               })
        .store_settings(kDeviceRows, reported_settings_)
        .store_settings(kAxisRows, reported_settings_.axis_settings)
        .result();
}

void DaskelV3Device::write_settings(const DaskelV3Settings& settings) {
    // Walks the same row tables that open reads with, LF-terminated, into command_queue_, which
    // idle_step's status_cadence_step draws from.
    SettingWriter writer(command_queue_, kLf);
    writer.write_device(kDeviceRows, settings);
    writer.write_axes(kAxisRows, settings.axis_settings);
}

}  // namespace orvex_hardware::devices::daskel_v3
