#include "orvex_hardware/devices/rilvane_v4.hpp"

#include <fmt/format.h>

#include "device_open.hpp"
#include "orvex_hardware/devices/rilvane_v4_parsers.hpp"
#include "poll_lines.hpp"
#include "reply_decoder.hpp"

namespace orvex_hardware::devices::rilvane_v4 {

// The open stores a keyboard-delimiter reply in the slot that was asked.
static void store(KeyboardDelimiter& into, const KeyboardDelimiterReply& reply) {
    into = reply.value;
}

namespace {

constexpr PositionTexts position_texts{"Invalid axis index string", "Invalid axis index", '8'};

// The receiver's echoes of our commands and its notices that need no answer, matched from the
// first byte that is not whitespace through the byte that ended the line.
bool is_echo_or_notice(std::string_view raw) {
    return begins_with_any(raw, {"stat\n",
                                 "r ",
                                 "e\n",
                                 "o\n",
                                 "d\n",
                                 "m\n",
                                 "t\n",
                                 "u ",
                                 "s ",
                                 "g ",
                                 "ko ",
                                 "kd ",
                                 "lm ",
                                 "dr ",
                                 "op ",
                                 "E ",
                                 "O ",
                                 "D ",
                                 "M ",
                                 "T ",
                                 "U ",
                                 "S ",
                                 "G ",
                                 "KO ",
                                 "KD ",
                                 "LM ",
                                 "DR ",
                                 "OP ",
                                 "Cannot complete command.  RF Axis has not yet reported."});
}

// A decimal byte as the receiver writes axis numbers: digits with an optional leading "+".
std::optional<unsigned> decimal_byte(std::string_view text) {
    if (text.starts_with('+')) {
        text.remove_prefix(1);
    }
    if (text.empty()) {
        return std::nullopt;
    }
    unsigned value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        value = value * 10 + static_cast<unsigned>(c - '0');
        if (value > 255) {
            return std::nullopt;
        }
    }
    return value;
}

// "Axis 3 has not reported" (axes 0 to 8) or "Axis 6 is an SPC transmitter.  This command not
// allowed." (axes 1 to 8).
bool is_axis_notice(std::string_view text) {
    constexpr std::string_view head = "Axis ";
    constexpr std::string_view not_reported = " has not reported";
    constexpr std::string_view spc = " is an SPC transmitter.  This command not allowed.";
    if (!text.starts_with(head)) {
        return false;
    }
    text.remove_prefix(head.size());
    if (text.ends_with(not_reported)) {
        const auto axis = decimal_byte(text.substr(0, text.size() - not_reported.size()));
        return axis && *axis <= 8;
    }
    if (text.ends_with(spc)) {
        const auto axis = decimal_byte(text.substr(0, text.size() - spc.size()));
        return axis && *axis >= 1 && *axis <= 8;
    }
    return false;
}

}  // namespace

platform::Result<RilvaneV4Device, ConnectionError> RilvaneV4Device::open(
    const platform::serial::Opener& opener, std::string_view port_name, SerialBaudRate baud) {
    auto link = open_and_identify(opener, port_name, baud, LF, RF_RECEIVER_BANNER);
    if (!link) {
        return platform::err(std::move(link).error());
    }
    RilvaneV4Settings settings;
    SettingReader reader(*link, LF, port_name, baud);
    reader.read("e\n", parse_echo_mode, settings.echo_mode)
        .read("o\n", parse_output_mode, settings.output_mode)
        .read("ko\n", parse_keyboard_output_mode, settings.keyboard_output_mode)
        .read("d\n", parse_delimiter, settings.delimiter)
        .read("m\n", parse_record_marker, settings.record_marker)
        .read("t\n", parse_terminator, settings.terminator);
    for (unsigned n = 1; n <= axis_count; ++n) {
        RilvaneV4AxisSettings& axis = settings.axis_settings[n - 1];
        reader.read(fmt::format("u {}\n", n), parse_units, axis.reported_units)
            .read(fmt::format("s {}\n", n), parse_scale_direction, axis.scale_direction)
            .read(fmt::format("g {}\n", n), parse_long_scale_usage, axis.long_scale_usage)
            .read(fmt::format("op {}\n", n), parse_output_port, axis.output_port)
            .read(fmt::format("lm {}\n", n), parse_linear_multiplier, axis.linear_multiplier)
            .read(fmt::format("dr {}\n", n), parse_display_resolution, axis.display_resolution);
        for (unsigned slot = 1; slot <= keyboard_delimiter_slots; ++slot) {
            reader.read(fmt::format("kd {} {}\n", n, slot), parse_keyboard_delimiter,
                        axis.keyboard_delimiters[slot - 1]);
        }
    }
    if (reader.failure()) {
        return platform::err(*reader.failure());
    }

    // A receiver may not know the status query; only a time-out is forgiven.
    std::optional<AxisStatusMasks> status;
    auto reply = query(*link->port, link->buffer, status_command, LF, parse_axis_status);
    if (reply) {
        status = *reply;
    } else if (const auto* io = std::get_if<IoError>(&reply.error());
               io == nullptr || io->kind != IoErrorKind::TimedOut) {
        return platform::err(communication_failure(port_name, baud, std::move(reply).error()));
    }

    RilvaneV4Device device(std::move(*link), port_name, baud);
    device.reported_settings_ = settings;
    device.reported_status_ = status;
    return device;
}

RilvaneV4Device::RilvaneV4Device(IdentifiedLink link, std::string_view port_name,
                                 SerialBaudRate baud)
    : DeviceConnection(std::move(link), port_name, baud, axis_count) {}

platform::Result<RilvaneV4Message, SerialError> RilvaneV4Device::poll() {
    return poll_one_line<RilvaneV4Message>(
        *port_, receive_buffer_, [this] { return idle_step(); },
        [this](std::string_view raw) { return decode(raw); });
}

platform::Result<RilvaneV4Message, SerialError> RilvaneV4Device::idle_step() {
    // Asking a receiver that never reported a status would only provoke an error line.
    const bool ask_status = reported_status_.has_value();
    if (auto sent = status_cadence_step(*port_, command_queue_, idle_polls_,
                                        {queue_period, status_period, status_command}, ask_status);
        !sent) {
        return platform::err(std::move(sent).error());
    }
    return RilvaneV4Message{message::Nothing{}};
}

platform::Result<RilvaneV4Message, SerialError> RilvaneV4Device::decode(std::string_view raw) {
    if (is_echo_or_notice(raw)) {
        return RilvaneV4Message{message::Nothing{}};
    }
    if (is_axis_notice(raw.substr(0, raw.size() - 1))) {
        return RilvaneV4Message{message::Nothing{}};
    }
    const std::string_view line = trim_end(raw);

    if (auto position = receiver_position_line(
            line, delimiter_character(reported_settings_.delimiter),
            reported_settings_.record_marker, reported_settings_.output_mode, position_texts)) {
        if (!*position) {
            return platform::err(std::move(*position).error());
        }
        return RilvaneV4Message{**position};
    }
    return decode_reply(line);
}

platform::Result<RilvaneV4Message, SerialError> RilvaneV4Device::decode_reply(
    std::string_view line) {
    RilvaneV4Settings& settings = reported_settings_;

    // A garbled status line is not worth an error: the next one will do.
    if (auto status = parse_axis_status(line); !status) {
        return RilvaneV4Message{message::Nothing{}};
    } else if (status->has_value()) {
        reported_status_ = **status;
        return RilvaneV4Message{message::StatusReport{**status}};
    }

    auto& axes = settings.axis_settings;
    using Axis = RilvaneV4AxisSettings;
    return ReplyDecoder<RilvaneV4Message, message::AxisSetting>(line)
        .setting<message::EchoMode>(parse_echo_mode, settings.echo_mode)
        .setting<message::OutputMode>(parse_output_mode, settings.output_mode)
        .setting<message::KeyboardOutputMode>(parse_keyboard_output_mode,
                                              settings.keyboard_output_mode)
        .setting<message::Delimiter>(parse_delimiter, settings.delimiter)
        .setting<message::SerialRecordMarker>(parse_record_marker, settings.record_marker)
        .setting<message::Terminator>(parse_terminator, settings.terminator)
        .axis_setting(parse_units, axes, &Axis::reported_units)
        .axis_setting(parse_scale_direction, axes, &Axis::scale_direction)
        .axis_setting(parse_long_scale_usage, axes, &Axis::long_scale_usage)
        .axis_setting(parse_output_port, axes, &Axis::output_port)
        .axis_setting<LinearMultiplier>(parse_linear_multiplier, axes, &Axis::linear_multiplier)
        .axis_setting(parse_display_resolution, axes, &Axis::display_resolution)
        .reply(parse_keyboard_delimiter,
               [&](KeyboardDelimiterReply v) {
                   KeyboardDelimiterSlots& slots = axes[v.axis_index].keyboard_delimiters;
                   slots[v.slot_index] = v.value;
                   return message::AxisSetting{v.axis_index, KeyboardDelimiters{slots}};
               })
        .result();
}

void RilvaneV4Device::write_settings(const RilvaneV4Settings& settings) {
    auto push = [this](std::string command) {
        command.push_back('\n');
        command_queue_.push_back(std::move(command));
    };
    push(fmt::format("E {}", command_digit(settings.echo_mode)));
    push(fmt::format("O {}", command_digit(settings.output_mode)));
    push(fmt::format("KO {}", command_digit(settings.keyboard_output_mode)));
    push(fmt::format("D {}", command_digit(settings.delimiter)));
    push(fmt::format("M {}", command_digit(settings.record_marker)));
    push(fmt::format("T {}", command_digit(settings.terminator)));
    for (unsigned n = 1; n <= axis_count; ++n) {
        const RilvaneV4AxisSettings& axis = settings.axis_settings[n - 1];
        push(fmt::format("U {} {}", n, command_digit(axis.reported_units)));
        push(fmt::format("S {} {}", n, command_digit(axis.scale_direction)));
        push(fmt::format("G {} {}", n, command_digit(axis.long_scale_usage)));
        push(fmt::format("OP {} {}", n, command_digit(axis.output_port)));
        push(fmt::format("LM {} {}", n, format_linear_multiplier(axis.linear_multiplier)));
        push(fmt::format("DR {} {}", n, command_digit(axis.display_resolution)));
        for (unsigned slot = 1; slot <= keyboard_delimiter_slots; ++slot) {
            push(fmt::format("KD {} {} {}", n, slot,
                             command_digit(axis.keyboard_delimiters[slot - 1])));
        }
    }
}

}  // namespace orvex_hardware::devices::rilvane_v4
