#include "orvex_hardware/devices/daskel_v3.hpp"

#include <fmt/format.h>

#include "device_open.hpp"
#include "orvex_hardware/devices/daskel_v3_parsers.hpp"
#include "orvex_hardware/devices/number.hpp"
#include "poll_lines.hpp"
#include "reply_decoder.hpp"

namespace orvex_hardware::devices::daskel_v3 {

namespace {

constexpr PositionTexts position_texts{"Invalid axis index string", "Invalid axis index", '3'};

// Length of an echoed "DR n v" or "ES n v" without its line end: a reply glued to such an echo
// begins right after it.
constexpr std::size_t echoed_setting_length = 6;

bool is_echo(std::string_view raw) {
    return begins_with_any(
        raw, {"stat", "r ", "e\n", "o\n", "d\n", "m\n", "t\n", "u ", "s ", "g ",  "lm ", "dr ",
              "es ",  "E ", "O ",  "D ",  "M ",  "T ",  "U ",  "S ", "G ", "LM ", "DR ", "ES "});
}

struct Layout {
    std::size_t value;
    std::size_t axis;
    double metres_per_unit;
};

constexpr double mm = 0.001;
constexpr double inch = 0.0254;

// Where value and axis stand, when the tokens form one of the multiplexer's position layouts.
std::optional<Layout> position_layout(const std::vector<std::string_view>& t) {
    if (t.size() == 2) {
        return Layout{0, 1, mm};
    }
    if (t.size() == 3) {
        if (t[0] == "*") {
            return Layout{1, 2, mm};
        }
        if (t[1] == "MM") {
            return Layout{0, 2, mm};
        }
        if (t[1] == "IN") {
            return Layout{0, 2, inch};
        }
        return std::nullopt;
    }
    if (t.size() >= 4) {
        if (t[1] == "MM") {
            return Layout{0, 2, mm};
        }
        if (t[0] == "*" && t[2] == "MM") {
            return Layout{1, 3, mm};
        }
        if (t[1] == "IN") {
            return Layout{0, 2, inch};
        }
        if (t[0] == "*" && t[2] == "IN") {
            return Layout{1, 3, inch};
        }
    }
    return std::nullopt;
}

}  // namespace

platform::Result<DaskelV3Device, ConnectionError> DaskelV3Device::open(
    const platform::serial::Opener& opener, std::string_view port_name, SerialBaudRate baud) {
    auto link = open_and_identify(opener, port_name, baud, LF, MULTIPLEXER_BANNER);
    if (!link) {
        return platform::err(std::move(link).error());
    }
    DaskelV3Settings settings;
    std::uint8_t status = 0;
    SettingReader reader(*link, LF, port_name, baud);
    reader.read("e\n", parse_echo_mode, settings.echo_mode)
        .read("o\n", parse_output_mode, settings.output_mode)
        .read("d\n", parse_delimiter, settings.delimiter)
        .read("m\n", parse_record_marker, settings.record_marker)
        .read("t\n", parse_terminator, settings.terminator);
    for (unsigned n = 1; n <= axis_count; ++n) {
        DaskelV3AxisSettings& axis = settings.axis_settings[n - 1];
        reader.read(fmt::format("u {}\n", n), parse_units, axis.reported_units)
            .read(fmt::format("s {}\n", n), parse_scale_direction, axis.scale_direction)
            .read(fmt::format("g {}\n", n), parse_long_scale_usage, axis.long_scale_usage)
            .read(fmt::format("lm {}\n", n), parse_linear_multiplier, axis.linear_multiplier)
            .read(fmt::format("dr {}\n", n), parse_display_resolution, axis.display_resolution)
            .read(fmt::format("es {}\n", n), parse_encoder_sensitivity, axis.encoder_sensitivity);
    }
    // Unlike the receivers, a multiplexer must answer the status query.
    reader.read(status_command, parse_axis_status, status);
    if (reader.failure()) {
        return platform::err(*reader.failure());
    }

    DaskelV3Device device(std::move(*link), port_name, baud);
    device.reported_settings_ = settings;
    device.reported_status_ = status;
    return device;
}

DaskelV3Device::DaskelV3Device(IdentifiedLink link, std::string_view port_name, SerialBaudRate baud)
    : DeviceConnection(std::move(link), port_name, baud, axis_count) {}

platform::Result<DaskelV3Message, SerialError> DaskelV3Device::poll() {
    return poll_one_line<DaskelV3Message>(
        *port_, receive_buffer_, [this] { return idle_step(); },
        [this](std::string_view raw) { return decode(raw); });
}

platform::Result<DaskelV3Message, SerialError> DaskelV3Device::idle_step() {
    // The multiplexer is always asked: open made sure that it answers.
    const bool ask_status = true;
    if (auto sent = status_cadence_step(*port_, command_queue_, idle_polls_,
                                        {queue_period, status_period, status_command}, ask_status);
        !sent) {
        return platform::err(std::move(sent).error());
    }
    return DaskelV3Message{message::Nothing{}};
}

platform::Result<DaskelV3Message, SerialError> DaskelV3Device::decode(std::string_view raw) {
    // The multiplexer echoes a set command and may put its confirmation right behind it.
    if (raw.size() >= 13 && begins_with_any(raw, {"LM ", "DR ", "ES "})) {
        raw.remove_prefix(echoed_setting_length);
    }
    if (trim_line_whitespace(raw).empty() || is_echo(raw)) {
        return DaskelV3Message{message::Nothing{}};
    }
    const std::string_view line = trim_end(raw);

    const std::vector<std::string_view> tokens =
        split_tokens(line, delimiter_character(reported_settings_.delimiter));
    if (const auto layout = position_layout(tokens)) {
        auto axis = position_axis(tokens[layout->axis], position_texts);
        if (!axis) {
            return platform::err(std::move(axis).error());
        }
        auto value = parse_position_value(tokens[layout->value]);
        if (!value) {
            return platform::err(std::move(value).error());
        }
        return DaskelV3Message{message::Position{*axis, *value * layout->metres_per_unit}};
    }
    return decode_reply(line);
}

platform::Result<DaskelV3Message, SerialError> DaskelV3Device::decode_reply(std::string_view line) {
    DaskelV3Settings& settings = reported_settings_;
    auto& axes = settings.axis_settings;
    using Axis = DaskelV3AxisSettings;
    return ReplyDecoder<DaskelV3Message, message::AxisSetting>(line)
        .reply(parse_axis_status,
               [this](std::uint8_t v) {
                   reported_status_ = v;
                   return message::StatusReport{v};
               })
        .setting<message::EchoMode>(parse_echo_mode, settings.echo_mode)
        .setting<message::OutputMode>(parse_output_mode, settings.output_mode)
        .setting<message::Delimiter>(parse_delimiter, settings.delimiter)
        .setting<message::SerialRecordMarker>(parse_record_marker, settings.record_marker)
        .setting<message::Terminator>(parse_terminator, settings.terminator)
        .axis_setting(parse_units, axes, &Axis::reported_units)
        .axis_setting(parse_scale_direction, axes, &Axis::scale_direction)
        .axis_setting(parse_long_scale_usage, axes, &Axis::long_scale_usage)
        .axis_setting<LinearMultiplier>(parse_linear_multiplier, axes, &Axis::linear_multiplier)
        .axis_setting(parse_display_resolution, axes, &Axis::display_resolution)
        .axis_setting(parse_encoder_sensitivity, axes, &Axis::encoder_sensitivity)
        .result();
}

void DaskelV3Device::write_settings(const DaskelV3Settings& settings) {
    auto push = [this](std::string command) {
        command.push_back('\n');
        command_queue_.push_back(std::move(command));
    };
    push(fmt::format("E {}", command_digit(settings.echo_mode)));
    push(fmt::format("O {}", command_digit(settings.output_mode)));
    push(fmt::format("D {}", command_digit(settings.delimiter)));
    push(fmt::format("M {}", command_digit(settings.record_marker)));
    push(fmt::format("T {}", command_digit(settings.terminator)));
    for (unsigned n = 1; n <= axis_count; ++n) {
        const DaskelV3AxisSettings& axis = settings.axis_settings[n - 1];
        push(fmt::format("U {} {}", n, command_digit(axis.reported_units)));
        push(fmt::format("S {} {}", n, command_digit(axis.scale_direction)));
        push(fmt::format("G {} {}", n, command_digit(axis.long_scale_usage)));
        push(fmt::format("LM {} {}", n, format_linear_multiplier(axis.linear_multiplier)));
        push(fmt::format("DR {} {}", n, command_digit(axis.display_resolution)));
        push(fmt::format("ES {} {}", n, command_digit(axis.encoder_sensitivity)));
    }
}

}  // namespace orvex_hardware::devices::daskel_v3
