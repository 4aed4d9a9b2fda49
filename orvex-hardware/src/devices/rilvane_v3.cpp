#include "orvex_hardware/devices/rilvane_v3.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "device_open.hpp"
#include "orvex_hardware/devices/rilvane_v3_parsers.hpp"
#include "poll_lines.hpp"
#include "reply_decoder.hpp"

namespace orvex_hardware::devices::rilvane_v3 {

namespace {

constexpr PositionTexts position_texts{"Invalid Axis Index string", "Invalid Axis Index", '8'};

constexpr std::string_view no_transmitter_notice = "No transmitter associated with ID.";

// Echoes of our commands: the first two bytes from the first byte that is not whitespace, the
// second of which may be the byte that ended the line.
bool is_echo(std::string_view raw) {
    const std::string_view pair = raw.substr(0, 2);
    for (std::string_view echo :
         {"r ", "o\n", "d\n", "e\n", "m\n", "t\n", "f\n", "a\n", "l\n", "u ", "s ",
          "g ", "O ",  "D ",  "E ",  "M ",  "T ",  "F ",  "A ",  "U ",  "S ", "G "}) {
        if (pair == echo) {
            return true;
        }
    }
    return false;
}

struct TransmitterList {
    std::array<TransmitterType, axis_count> types{};
    std::array<std::optional<RilvaneV3AxisSettings>, axis_count> axis_settings{};
};

SerialError transmitter_list_timeout() {
    return SerialParseError{"Timeout waiting for response"};
}

// The transmitter list: lines ended by CR only, until every axis has reported its type. Read
// failures do not end it, but a list that stays incomplete for too many lines, or for too many
// reads without a complete line, does.
platform::Result<std::array<TransmitterType, axis_count>, SerialError> read_transmitter_types(
    IdentifiedLink& link) {
    if (auto sent = detail::send_command(*link.port, "l\r"); !sent) {
        return platform::err(std::move(sent).error());
    }
    std::array<std::optional<TransmitterType>, axis_count> known{};
    unsigned lines = 0;
    unsigned idle_reads = 0;
    while (true) {
        (void)read_available(*link.port, link.buffer);
        const auto line = take_line(link.buffer, CR);
        if (!line) {
            if (++idle_reads == RilvaneV3Device::transmitter_list_idle_read_limit) {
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
                std::array<TransmitterType, axis_count> types{};
                for (std::size_t i = 0; i < axis_count; ++i) {
                    types[i] = *known[i];
                }
                return types;
            }
        }
        if (++lines == RilvaneV3Device::transmitter_list_line_limit) {
            return platform::err(transmitter_list_timeout());
        }
    }
}

platform::Result<TransmitterList, SerialError> read_transmitter_list(IdentifiedLink& link) {
    auto types = read_transmitter_types(link);
    if (!types) {
        return platform::err(std::move(types).error());
    }
    TransmitterList list;
    list.types = *types;
    for (unsigned n = 1; n <= axis_count; ++n) {
        if (list.types[n - 1] == TransmitterType::Unprogrammed) {
            continue;
        }
        RilvaneV3AxisSettings axis;
        auto units = query(*link.port, link.buffer, fmt::format("u {}\r", n), CR, parse_units);
        if (!units) {
            return platform::err(std::move(units).error());
        }
        axis.reported_units = units->value;
        auto direction =
            query(*link.port, link.buffer, fmt::format("s {}\r", n), CR, parse_scale_direction);
        if (!direction) {
            return platform::err(std::move(direction).error());
        }
        axis.scale_direction = direction->value;
        auto long_scale =
            query(*link.port, link.buffer, fmt::format("g {}\r", n), CR, parse_long_scale_usage);
        if (!long_scale) {
            return platform::err(std::move(long_scale).error());
        }
        axis.long_scale_usage = long_scale->value;
        list.axis_settings[n - 1] = axis;
    }
    return list;
}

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

}  // namespace

platform::Result<RilvaneV3Device, ConnectionError> RilvaneV3Device::open(
    const platform::serial::Opener& opener, std::string_view port_name, SerialBaudRate baud) {
    auto link = open_and_identify(opener, port_name, baud, CR, RF_RECEIVER_BANNER);
    if (!link) {
        return platform::err(std::move(link).error());
    }
    RilvaneV3Settings settings;
    AssociationMode association = AssociationMode::Disabled;
    std::array<TransmitterType, axis_count> types{};
    SettingReader reader(*link, CR, port_name, baud);
    reader.read("o\r", parse_output_mode, settings.output_mode)
        .read("d\r", parse_delimiter, settings.delimiter)
        .read("e\r", parse_echo_mode, settings.echo_mode)
        .read("m\r", parse_record_marker, settings.record_marker)
        .read("t\r", parse_terminator, settings.terminator)
        .read("f\r", parse_rf_channel, settings.rf_channel);
    if (!reader.failure()) {
        auto list = read_transmitter_list(*link);
        if (!list) {
            reader.fail(std::move(list).error());
        } else {
            types = list->types;
            settings.axis_settings = list->axis_settings;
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
    : DeviceConnection(std::move(link), port_name, baud, axis_count) {}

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
    if (is_echo(raw) || raw.starts_with(no_transmitter_notice)) {
        return RilvaneV3Message{message::Nothing{}};
    }
    const std::string_view line = trim_end(raw);

    if (auto position = receiver_position_line(line, static_cast<char>(settings_.delimiter),
                                               settings_.record_marker, settings_.output_mode,
                                               position_texts)) {
        if (!*position) {
            return platform::err(std::move(*position).error());
        }
        return RilvaneV3Message{**position};
    }

    // Replies are reported as they come; the settings stay as open read them.
    return ReplyDecoder<RilvaneV3Message, message::AxisSetting>(line)
        .report<message::OutputMode>(parse_output_mode)
        .report<message::Delimiter>(parse_delimiter)
        .report<message::EchoMode>(parse_echo_mode)
        .report<message::SerialRecordMarker>(parse_record_marker)
        .report<message::Terminator>(parse_terminator)
        .report<message::AssociationMode>(parse_association_mode)
        .report<message::RfChannel>(parse_rf_channel)
        .report_axis(parse_units)
        .report_axis(parse_scale_direction)
        .report_axis(parse_long_scale_usage)
        .reply(parse_transmitter,
               [](AxisValue<TransmitterType> v) {
                   return message::TransmitterType{v.axis_index, v.value};
               })
        .result();
}

void RilvaneV3Device::write_settings(const RilvaneV3Settings& settings) {
    auto push = [this](std::string command) {
        command.push_back('\r');
        command_queue_.push_back(std::move(command));
    };
    push(fmt::format("O {}", command_digit(settings.output_mode)));
    push("D " + utf8_of(settings.delimiter));
    push(fmt::format("E {}", command_digit(settings.echo_mode)));
    push(fmt::format("M {}", command_digit(settings.record_marker)));
    push(fmt::format("T {}", command_digit(settings.terminator)));
    push("F " + rf_channel_text(settings.rf_channel));
    for (unsigned n = 1; n <= axis_count; ++n) {
        const auto& axis = settings.axis_settings[n - 1];
        if (!axis) {
            continue;
        }
        push(fmt::format("U {} {}", n, command_digit(axis->reported_units)));
        push(fmt::format("S {} {}", n, command_digit(axis->scale_direction)));
        push(fmt::format("G {} {}", n, command_digit(axis->long_scale_usage)));
    }
}

}  // namespace orvex_hardware::devices::rilvane_v3
