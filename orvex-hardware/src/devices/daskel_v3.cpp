#include "orvex_hardware/devices/daskel_v3.hpp"

#include <fmt/format.h>

#include "device_open.hpp"
#include "orvex_hardware/devices/daskel_v3_parsers.hpp"
#include "orvex_hardware/devices/number.hpp"
#include "poll_lines.hpp"

namespace orvex_hardware::devices::daskel_v3 {

namespace {

using PollAnswer = PollResult<DaskelV3Message>;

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

    DaskelV3Device device;
    device.port_ = std::move(link->port);
    device.receive_buffer_ = std::move(link->buffer);
    device.port_name_ = std::string(port_name);
    device.baud_ = baud;
    device.firmware_version_ = std::move(link->firmware_version);
    device.reported_settings_ = settings;
    device.reported_status_ = status;
    for (unsigned n = 1; n <= axis_count; ++n) {
        device.command_queue_.push_back(fmt::format("r {}\n", n));
    }
    return device;
}

platform::Result<DaskelV3Message, SerialError> DaskelV3Device::poll() {
    if (auto read = poll_read(*port_, receive_buffer_); !read) {
        return platform::err(std::move(read).error());
    }
    if (receive_buffer_.empty()) {
        return idle_step();
    }
    const auto line = first_polled_line(receive_buffer_);
    if (!line) {
        return DaskelV3Message{message::Nothing{}};
    }
    PollAnswer answer =
        line->raw.empty() ? PollAnswer(DaskelV3Message{message::Nothing{}}) : decode(line->raw);
    receive_buffer_.consume(line->length);
    return answer;
}

platform::Result<DaskelV3Message, SerialError> DaskelV3Device::idle_step() {
    ++idle_polls_;
    if (idle_polls_ == status_period) {
        idle_polls_ = 0;
        if (auto sent = detail::send_command(*port_, status_command); !sent) {
            return platform::err(std::move(sent).error());
        }
    } else if (idle_polls_ % queue_period == 0) {
        if (auto sent = send_next_queued_command(*port_, command_queue_); !sent) {
            return platform::err(std::move(sent).error());
        }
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
    auto axis_setting = [](std::uint8_t axis_index, DaskelV3AxisSetting setting) {
        return message::AxisSetting{axis_index, setting};
    };
    using Message = DaskelV3Message;
    if (auto r = decide<Message>(parse_axis_status(line), [&](std::uint8_t v) {
            reported_status_ = v;
            return message::StatusReport{v};
        })) {
        return std::move(*r);
    }
    if (auto r = decide<Message>(parse_echo_mode(line), [&](EchoMode v) {
            settings.echo_mode = v;
            return message::EchoMode{v};
        })) {
        return std::move(*r);
    }
    if (auto r = decide<Message>(parse_output_mode(line), [&](OutputMode v) {
            settings.output_mode = v;
            return message::OutputMode{v};
        })) {
        return std::move(*r);
    }
    if (auto r = decide<Message>(parse_delimiter(line), [&](Delimiter v) {
            settings.delimiter = v;
            return message::Delimiter{v};
        })) {
        return std::move(*r);
    }
    if (auto r = decide<Message>(parse_record_marker(line), [&](SerialRecordMarker v) {
            settings.record_marker = v;
            return message::SerialRecordMarker{v};
        })) {
        return std::move(*r);
    }
    if (auto r = decide<Message>(parse_terminator(line), [&](Terminator v) {
            settings.terminator = v;
            return message::Terminator{v};
        })) {
        return std::move(*r);
    }
    if (auto r = decide<Message>(parse_units(line), [&](AxisValue<ReportedUnits> v) {
            settings.axis_settings[v.axis_index].reported_units = v.value;
            return axis_setting(v.axis_index, v.value);
        })) {
        return std::move(*r);
    }
    if (auto r = decide<Message>(parse_scale_direction(line), [&](AxisValue<ScaleDirection> v) {
            settings.axis_settings[v.axis_index].scale_direction = v.value;
            return axis_setting(v.axis_index, v.value);
        })) {
        return std::move(*r);
    }
    if (auto r = decide<Message>(parse_long_scale_usage(line), [&](AxisValue<LongScaleUsage> v) {
            settings.axis_settings[v.axis_index].long_scale_usage = v.value;
            return axis_setting(v.axis_index, v.value);
        })) {
        return std::move(*r);
    }
    if (auto r = decide<Message>(parse_linear_multiplier(line), [&](AxisValue<double> v) {
            settings.axis_settings[v.axis_index].linear_multiplier = v.value;
            return axis_setting(v.axis_index, LinearMultiplier{v.value});
        })) {
        return std::move(*r);
    }
    if (auto r =
            decide<Message>(parse_display_resolution(line), [&](AxisValue<DisplayResolution> v) {
                settings.axis_settings[v.axis_index].display_resolution = v.value;
                return axis_setting(v.axis_index, v.value);
            })) {
        return std::move(*r);
    }
    if (auto r =
            decide<Message>(parse_encoder_sensitivity(line), [&](AxisValue<EncoderSensitivity> v) {
                settings.axis_settings[v.axis_index].encoder_sensitivity = v.value;
                return axis_setting(v.axis_index, v.value);
            })) {
        return std::move(*r);
    }
    auto text = unrecognized_text(line);
    if (!text) {
        return platform::err(std::move(text).error());
    }
    return DaskelV3Message{message::Unrecognized{std::move(*text)}};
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
