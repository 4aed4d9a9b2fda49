/*
 * Drives the version 4 receiver over LF-ended lines: open identifies it, reads every device and
 * axis setting through the tables below, then makes one status query whose time-out alone is
 * forgiven. After that, poll reads one line at a time, sending queued commands and, once a status
 * has been seen, status queries from idle_step while nothing arrives, and turns each line into
 * nothing, a position, a status report or a setting reply. Unlike version 3, replies are stored
 * into reported_settings_, and position lines are decoded with the delimiter, record marker and
 * output mode held there, so a changed setting takes effect on the next line.
 */
#include "orvex_hardware/devices/rilvane_v4.hpp"

#include <tuple>

#include "device_open.hpp"
#include "orvex_hardware/devices/rilvane_v4_parsers.hpp"
#include "poll_lines.hpp"
#include "reply_decoder.hpp"
#include "setting_table.hpp"
#include "setting_writer.hpp"

namespace orvex_hardware::devices::rilvane_v4 {

namespace {

using Axis = RilvaneV4AxisSettings;

// The receiver's settings, walked as setting_table.hpp says.
constexpr std::tuple kDeviceRows{
    device_row<message::EchoMode>("e", "E", parse_echo_mode, &RilvaneV4Settings::echo_mode),
    device_row<message::OutputMode>("o", "O", parse_output_mode, &RilvaneV4Settings::output_mode),
    device_row<message::KeyboardOutputMode>("ko", "KO", parse_keyboard_output_mode,
                                            &RilvaneV4Settings::keyboard_output_mode),
    device_row<message::Delimiter>("d", "D", parse_delimiter, &RilvaneV4Settings::delimiter),
    device_row<message::SerialRecordMarker>("m", "M", parse_record_marker,
                                            &RilvaneV4Settings::record_marker),
    device_row<message::Terminator>("t", "T", parse_terminator, &RilvaneV4Settings::terminator),
};
// Keyboard delimiters use axis_slot_row because each axis holds several, told apart by the slot
// digit that parse_keyboard_delimiter returns; the linear multiplier names its type and formatter
// because its parser yields a double.
constexpr std::tuple kAxisRows{
    axis_row("u", "U", parse_units, &Axis::reported_units),
    axis_row("s", "S", parse_scale_direction, &Axis::scale_direction),
    axis_row("g", "G", parse_long_scale_usage, &Axis::long_scale_usage),
    axis_row("op", "OP", parse_output_port, &Axis::output_port),
    axis_row<LinearMultiplier>("lm", "LM", parse_linear_multiplier, &Axis::linear_multiplier,
                               format_linear_multiplier),
    axis_row("dr", "DR", parse_display_resolution, &Axis::display_resolution),
    axis_slot_row<KeyboardDelimiters>("kd", "KD", parse_keyboard_delimiter,
                                      &Axis::keyboard_delimiters),
};

// The same '8' axis limit as the parsers, with this receiver's lower-case error texts.
constexpr PositionTexts kPositionTexts{"Invalid axis index string", "Invalid axis index", '8'};

// The receiver's echoes of our commands and its notices that need no answer, matched from the
// first byte that is not whitespace through the byte that ended the line.
constexpr PrefixSet kEchoesAndNotices{"stat\n",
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
                                      "Cannot complete command.  RF Axis has not yet reported."};

// A decimal byte as the receiver writes axis numbers: digits with an optional leading "+".
std::optional<unsigned> decimal_byte(std::string_view text) {
    // A single leading "+" is dropped first, so "+" alone leaves nothing and fails as empty;
    // leading zeros are allowed, "007" giving 7.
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
        // Checked after each digit, so "256" fails on its third digit and a long run of digits
        // cannot overflow unsigned.
        if (value > 255) {
            return std::nullopt;
        }
    }
    return value;
}

// "Axis 3 has not reported" (axes 0 to 8) or "Axis 6 is an SPC transmitter.  This command not
// allowed." (axes 1 to 8).
bool is_axis_notice(std::string_view text) {
    constexpr std::string_view kHead = "Axis ";
    constexpr std::string_view kNotReported = " has not reported";
    constexpr std::string_view kSpc = " is an SPC transmitter.  This command not allowed.";
    if (!text.starts_with(kHead)) {
        return false;
    }
    text.remove_prefix(kHead.size());
    // The number sits between "Axis " and a known tail: "Axis 3 has not reported" leaves "3" and
    // passes, "Axis 9 has not reported" fails the range, and "Axis 0 is an SPC transmitter..."
    // fails because SPC notices start at axis 1.
    if (text.ends_with(kNotReported)) {
        const auto axis = decimal_byte(text.substr(0, text.size() - kNotReported.size()));
        return axis && *axis <= 8;
    }
    if (text.ends_with(kSpc)) {
        const auto axis = decimal_byte(text.substr(0, text.size() - kSpc.size()));
        return axis && *axis >= 1 && *axis <= 8;
    }
    return false;
}

}  // namespace

platform::Result<RilvaneV4Device, ConnectionError> RilvaneV4Device::open(
    const platform::serial::Opener& opener, std::string_view port_name, SerialBaudRate baud) {
    auto link = open_and_identify(opener, port_name, baud, kLf, kRfReceiverBanner);
    if (!link) {
        return platform::err(std::move(link).error());
    }
    RilvaneV4Settings settings;
    SettingReader reader(*link, kLf, port_name, baud);
    // Device rows are read before axes, and a failure in either is checked only once both have
    // run.
    reader.read_device(kDeviceRows, settings);
    reader.read_axes(kAxisRows, settings.axis_settings);
    if (reader.failure()) {
        return platform::err(*reader.failure());
    }

    // A receiver may not know the status query; only a time-out is forgiven.
    std::optional<AxisStatusMasks> status;
    // Any error that is not an IoError of kind TimedOut fails the open; a time-out leaves status
    // empty.
    auto reply = query(*link->port, link->buffer, status_command, kLf, parse_axis_status);
    if (reply) {
        status = *reply;
    } else if (const auto* io = std::get_if<IoError>(&reply.error());
               io == nullptr || io->kind != IoErrorKind::TimedOut) {
        return platform::err(communication_failure(port_name, baud, std::move(reply).error()));
    }

    // An empty reported_status_ here keeps idle_step from asking for status until a status line
    // turns up in decode_reply.
    RilvaneV4Device device(std::move(*link), port_name, baud);
    device.reported_settings_ = settings;
    device.reported_status_ = status;
    return device;
}

RilvaneV4Device::RilvaneV4Device(IdentifiedLink link, std::string_view port_name,
                                 SerialBaudRate baud)
    : DeviceConnection(std::move(link), port_name, baud, kAxisCount) {}

platform::Result<RilvaneV4Message, SerialError> RilvaneV4Device::poll() {
    return poll_one_line<RilvaneV4Message>(
        *port_, receive_buffer_, [this] { return idle_step(); },
        [this](std::string_view raw) { return decode(raw); });
}

platform::Result<RilvaneV4Message, SerialError> RilvaneV4Device::idle_step() {
    // Asking a receiver that never reported a status would only provoke an error line.
    const bool ask_status = reported_status_.has_value();
    // The counter, the two periods and the status command go to status_cadence_step, which does
    // the sending; only a failed send becomes an error, and every other step yields Nothing.
    if (auto sent = status_cadence_step(*port_, command_queue_, idle_polls_,
                                        {queue_period, status_period, status_command}, ask_status);
        !sent) {
        return platform::err(std::move(sent).error());
    }
    return RilvaneV4Message{message::Nothing{}};
}

platform::Result<RilvaneV4Message, SerialError> RilvaneV4Device::decode(std::string_view raw) {
    // Echoes are matched on the raw line with its ending byte, so "o\n" matches only the bare echo
    // and not a reply that merely starts with "o".
    if (kEchoesAndNotices.begins(raw)) {
        return RilvaneV4Message{message::Nothing{}};
    }
    // Only the final byte, the line ending, is cut, so each notice's tail must sit right before it
    // for ends_with to match.
    if (is_axis_notice(raw.substr(0, raw.size() - 1))) {
        return RilvaneV4Message{message::Nothing{}};
    }
    const std::string_view line = trim_end(raw);

    // An empty outer optional means the line is not a position line; a contained error means it is
    // one but malformed. The delimiter, record marker and output mode come from
    // reported_settings_, which decode_reply keeps current.
    if (auto position = receiver_position_line(
            line, delimiter_character(reported_settings_.delimiter),
            reported_settings_.record_marker, reported_settings_.output_mode, kPositionTexts)) {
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

    // Any other reply is tried against the device rows, then the axis rows, which store its value
    // through the reference into reported_settings_.
    return ReplyDecoder<RilvaneV4Message, message::AxisSetting>(line)
        .store_settings(kDeviceRows, settings)
        .store_settings(kAxisRows, settings.axis_settings)
        .result();
}

void RilvaneV4Device::write_settings(const RilvaneV4Settings& settings) {
    // Commands only join command_queue_ here, device rows before axes; they leave the queue
    // through idle_step.
    SettingWriter writer(command_queue_, kLf);
    writer.write_device(kDeviceRows, settings);
    writer.write_axes(kAxisRows, settings.axis_settings);
}

}  // namespace orvex_hardware::devices::rilvane_v4
