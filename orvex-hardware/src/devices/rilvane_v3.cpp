#include "orvex_hardware/devices/rilvane_v3.hpp"

#include <algorithm>
#include <tuple>

#include <fmt/format.h>

#include "device_open.hpp"
#include "orvex_hardware/devices/rilvane_v3_parsers.hpp"
#include "poll_lines.hpp"
#include "reply_decoder.hpp"
#include "setting_table.hpp"
#include "setting_writer.hpp"

namespace orvex_hardware::devices::rilvane_v3 {

namespace {

// A character code as UTF-8: a byte below 128 is itself.
std::string utf8_of(std::uint8_t code) {
    if (code < 0x80) {
        return std::string(1, static_cast<char>(code));
    }
    return {static_cast<char>(0xC0 | (code >> 6)), static_cast<char>(0x80 | (code & 0x3F))};
}

std::string rf_channel_text(RfChannel channel) {
    // The receiver needs channel 0 written with a blank in front of it.
    if (channel == RfChannel::Channel0) {
        return " 0";
    }
    return fmt::format("{}", static_cast<unsigned>(channel));
}

using Axis = RilvaneV3AxisSettings;

// The receiver's settings, walked as setting_table.hpp says; only the axes with a programmed
// transmitter have settings.
constexpr std::tuple kDeviceRows{
    device_row<message::OutputMode>("o", "O", parse_output_mode, &RilvaneV3Settings::output_mode),
    device_row<message::Delimiter>("d", "D", parse_delimiter, &RilvaneV3Settings::delimiter,
                                   utf8_of),
    device_row<message::EchoMode>("e", "E", parse_echo_mode, &RilvaneV3Settings::echo_mode),
    device_row<message::SerialRecordMarker>("m", "M", parse_record_marker,
                                            &RilvaneV3Settings::record_marker),
    device_row<message::Terminator>("t", "T", parse_terminator, &RilvaneV3Settings::terminator),
    device_row<message::RfChannel>("f", "F", parse_rf_channel, &RilvaneV3Settings::rf_channel,
                                   rf_channel_text),
};
constexpr std::tuple kAxisRows{
    axis_row("u", "U", parse_units, &Axis::reported_units),
    axis_row("s", "S", parse_scale_direction, &Axis::scale_direction),
    axis_row("g", "G", parse_long_scale_usage, &Axis::long_scale_usage),
};

constexpr PositionTexts kPositionTexts{"Invalid Axis Index string", "Invalid Axis Index", '8'};

constexpr std::string_view kNoTransmitterNotice = "No transmitter associated with ID.";

// Echoes of our commands: the first two bytes from the first byte that is not whitespace, the
// second of which may be the byte that ended the line.
constexpr PrefixSet kEchoes{"r ",  "o\n", "d\n", "e\n", "m\n", "t\n", "f\n", "a\n",
                            "l\n", "u ",  "s ",  "g ",  "O ",  "D ",  "E ",  "M ",
                            "T ",  "F ",  "A ",  "U ",  "S ",  "G "};

SerialError transmitter_list_timeout() {
    return SerialParseError{"Timeout waiting for response"};
}

// The transmitter list: lines ended by CR only, until every axis has reported its type. Read
// failures do not end it, but a list that stays incomplete for too many lines, or for too many
// reads without a complete line, does.
platform::Result<std::array<TransmitterType, kAxisCount>, SerialError> read_transmitter_types(
    IdentifiedLink& link) {
    if (auto sent = detail::send_command(*link.port, "l\r"); !sent) {
        return platform::err(std::move(sent).error());
    }
    std::array<std::optional<TransmitterType>, kAxisCount> known{};
    unsigned lines = 0;
    unsigned idle_reads = 0;
    while (true) {
        // Only a CR ends a line of this list: a stray LF must not end the wait for the next one.
        (void)read_available(*link.port, link.buffer, "\r");
        const auto line = take_line(link.buffer, kCr);
        if (!line) {
            if (++idle_reads == RilvaneV3Device::kTransmitterListIdleReadLimit) {
                return platform::err(transmitter_list_timeout());
            }
            continue;
        }
        auto parsed = parse_transmitter(line->text);
        if (!parsed) {
            return platform::err(std::move(parsed).error());
        }
        link.buffer.consume(line->length);
        if (parsed->has_value()) {
            known[(*parsed)->axis_index] = (*parsed)->value;
            if (std::all_of(known.begin(), known.end(),
                            [](const auto& t) { return t.has_value(); })) {
                std::array<TransmitterType, kAxisCount> types{};
                for (std::size_t i = 0; i < kAxisCount; ++i) {
                    types[i] = *known[i];
                }
                return types;
            }
        }
        if (++lines == RilvaneV3Device::kTransmitterListLineLimit) {
            return platform::err(transmitter_list_timeout());
        }
    }
}

}  // namespace

platform::Result<RilvaneV3Device, ConnectionError> RilvaneV3Device::open(
    const platform::serial::Opener& opener, std::string_view port_name, SerialBaudRate baud) {
    auto link = open_and_identify(opener, port_name, baud, kCr, kRfReceiverBanner);
    if (!link) {
        return platform::err(std::move(link).error());
    }
    RilvaneV3Settings settings;
    AssociationMode association = AssociationMode::Disabled;
    std::array<TransmitterType, kAxisCount> types{};
    SettingReader reader(*link, kCr, port_name, baud);
    reader.read_device(kDeviceRows, settings);
    if (!reader.failure()) {
        auto listed = read_transmitter_types(*link);
        if (!listed) {
            reader.fail(std::move(listed).error());
        } else {
            types = *listed;
        }
    }
    for (unsigned n = 1; n <= kAxisCount; ++n) {
        if (types[n - 1] != TransmitterType::Unprogrammed) {
            reader.read_axis(kAxisRows, n, settings.axis_settings[n - 1].emplace());
        }
    }
    reader.read("a\r", parse_association_mode, association);
    if (reader.failure()) {
        return platform::err(*reader.failure());
    }

    RilvaneV3Device device(std::move(*link), port_name, baud);
    device.settings_ = settings;
    device.association_mode_ = association;
    device.transmitter_types_ = types;
    return device;
}

// The queued position requests end in LF, unlike every other command of the receiver.
RilvaneV3Device::RilvaneV3Device(IdentifiedLink link, std::string_view port_name,
                                 SerialBaudRate baud)
    : DeviceConnection(std::move(link), port_name, baud, kAxisCount) {}

platform::Result<RilvaneV3Message, SerialError> RilvaneV3Device::poll() {
    return poll_one_line<RilvaneV3Message>(
        *port_, receive_buffer_, [this] { return idle_step(); },
        [this](std::string_view raw) { return decode(raw); });
}

platform::Result<RilvaneV3Message, SerialError> RilvaneV3Device::idle_step() {
    if (idle_countdown_ > 0) {
        --idle_countdown_;
        return RilvaneV3Message{message::Nothing{}};
    }
    if (auto sent = send_next_queued_command(*port_, command_queue_); !sent) {
        return platform::err(std::move(sent).error());
    }
    idle_countdown_ = idle_reload;
    return RilvaneV3Message{message::Nothing{}};
}

platform::Result<RilvaneV3Message, SerialError> RilvaneV3Device::decode(
    std::string_view raw) const {
    if (kEchoes.begins(raw) || raw.starts_with(kNoTransmitterNotice)) {
        return RilvaneV3Message{message::Nothing{}};
    }
    const std::string_view line = trim_end(raw);

    if (auto position = receiver_position_line(line, static_cast<char>(settings_.delimiter),
                                               settings_.record_marker, settings_.output_mode,
                                               kPositionTexts)) {
        if (!*position) {
            return platform::err(std::move(*position).error());
        }
        return RilvaneV3Message{**position};
    }

    // Replies are reported as they come; the settings stay as open read them.
    return ReplyDecoder<RilvaneV3Message, message::AxisSetting>(line)
        .report_settings(kDeviceRows)
        .reply(parse_association_mode,
               [](AssociationMode v) { return message::AssociationMode{v}; })
        .report_settings(kAxisRows)
        .reply(parse_transmitter,
               [](AxisValue<TransmitterType> v) {
                   return message::TransmitterType{v.axis_index, v.value};
               })
        .result();
}

void RilvaneV3Device::write_settings(const RilvaneV3Settings& settings) {
    SettingWriter writer(command_queue_, kCr);
    writer.write_device(kDeviceRows, settings);
    for (unsigned n = 1; n <= kAxisCount; ++n) {
        if (const auto& axis = settings.axis_settings[n - 1]) {
            writer.write_axis(kAxisRows, n, *axis);
        }
    }
}

}  // namespace orvex_hardware::devices::rilvane_v3
