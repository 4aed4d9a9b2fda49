// The descriptions are checked against the running code, not restated: each described command is
// dispatched with arguments made from its description, each described key is one the handler
// needs, and what the real writers produce (results, events, channel messages, every variant of
// every type) has exactly the described keys, tags and value types.

#include "commands/descriptions.hpp"

#include "hardware_fixture.hpp"
#include "state/json_forms.hpp"

#include <fmt/core.h>
#include <fmt/ranges.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <thread>
#include <tuple>

namespace scalvue::commands::tests {
namespace {

namespace d = descriptions;
// Members keep their written order, which is checked.
using Json = nlohmann::ordered_json;
using Args = nlohmann::json;

// What is wrong with `json` as a value of `type`, or "" when it fits.
std::string mismatch(const Json& json, const d::Type& type, const std::string& where);

// Collects the keys of the fields that have a type; fields without one are never written. It drops
// the first `first_member` written members (the tag of a tagged union) and compares the rest in
// order. For {"type":"connected","connected":true} with first_member 1, the written list is
// ["connected"]. It then checks each value recursively and returns the first problem.
std::string mismatch_fields(const Json& json, std::span<const d::Field> fields,
                            std::size_t first_member, const std::string& where) {
    std::vector<std::string> expected;
    for (const auto& field : fields) {
        if (field.type != nullptr)
            expected.emplace_back(field.key);
    }
    std::vector<std::string> written;
    for (auto it = json.begin(); it != json.end(); ++it)
        written.push_back(it.key());
    // The caller guarantees at least `first_member` members; for tagged unions the tag check has
    // already required a non-empty object.
    written.erase(written.begin(), written.begin() + static_cast<long>(first_member));
    // ordered_json keeps written order, so a reordered, missing or extra key all fail here.
    if (written != expected) {
        return fmt::format("{}: keys {} where the description has {}", where,
                           fmt::join(written, ","), fmt::join(expected, ","));
    }
    for (const auto& field : fields) {
        if (field.type == nullptr)
            continue;
        // at() cannot throw here, because the key lists were just found equal.
        if (auto wrong = mismatch(json.at(std::string(field.key)), *field.type,
                                  where + "." + std::string(field.key));
            !wrong.empty())
            return wrong;
    }
    return "";
}

// An enumeration value must equal one variant's tag. A tagged union must be an object whose first
// member is the tag key; its value picks the variant, whose fields follow.
std::string mismatch_named(const Json& json, const d::NamedType& named, const std::string& where) {
    switch (named.shape) {
        case d::Shape::Record:
            if (!json.is_object())
                return where + ": not an object";
            return mismatch_fields(json, named.fields, 0, where);
        case d::Shape::Enumeration:
            for (const auto& variant : named.variants) {
                if (json == variant.tag)
                    return "";
            }
            return fmt::format("{}: {} is no value of {}", where, json.dump(), named.name);
        case d::Shape::TaggedUnion: {
            if (!json.is_object() || json.empty() || json.begin().key() != named.tag)
                return fmt::format("{}: {} does not begin with its tag", where, json.dump());
            for (const auto& variant : named.variants) {
                if (json.begin().value() == variant.tag)
                    return mismatch_fields(json, variant.fields, 1, where);
            }
            return fmt::format("{}: {} is no variant of {}", where, json.dump(), named.name);
        }
    }
    // Reached only for a shape value outside the three handled cases.
    return "unknown shape";
}

std::string mismatch(const Json& json, const d::Type& type, const std::string& where) {
    // is_number_unsigned holds only for numbers stored as unsigned, so a negative integer or a
    // float fails every integer kind; for U8, 256 fails the bound.
    const auto unsigned_within = [&](std::uint64_t max) {
        return json.is_number_unsigned() && json.get<std::uint64_t>() <= max;
    };
    bool fits = true;
    // Scalar kinds only set `fits`; compound kinds return their own verdict directly.
    switch (type.kind) {
        case d::Kind::Usize:
            fits = unsigned_within(std::numeric_limits<std::size_t>::max());
            break;
        case d::Kind::U8:
            fits = unsigned_within(255);
            break;
        case d::Kind::U32:
            fits = unsigned_within(std::numeric_limits<std::uint32_t>::max());
            break;
        case d::Kind::F64:
            fits = json.is_number();
            break;
        case d::Kind::Bool:
            fits = json.is_boolean();
            break;
        case d::Kind::String:
            fits = json.is_string();
            break;
        case d::Kind::Unit:
            fits = json.is_null();
            break;
        case d::Kind::Option:
            // Null fits any option; otherwise the value must fit the inner type.
            return json.is_null() ? "" : mismatch(json, *type.of, where);
        case d::Kind::List:
            if (!json.is_array())
                return where + ": not an array";
            for (const auto& item : json) {
                if (auto wrong = mismatch(item, *type.of, where + "[]"); !wrong.empty())
                    return wrong;
            }
            return "";
        case d::Kind::Ref:
            return mismatch_named(json, *d::find_type(type.name), where);
        case d::Kind::Channel:
            // Channels only carry values from the page, so a written value of channel kind is
            // itself a mismatch.
            return where + ": a channel is never written";
    }
    return fits ? "" : fmt::format("{}: {} is not of its described kind", where, json.dump());
}

// Checks a value against a described type by name, using the name as the path in messages.
std::string mismatch_named(const Json& json, std::string_view name) {
    return mismatch_named(json, *d::find_type(name), std::string(name));
}

// Sample channel ids start here. Every command gets a fresh Samples, so its first channel is
// always 40, which the channel-message check relies on.
constexpr std::uint32_t kFirstChannel = 40;

// A value the description says the page may send.
class Samples {
  public:
    // One fixed sample per kind. An option yields its inner sample rather than null, so the
    // present case is exercised. A list holds one element. Each channel records its id and becomes
    // "__CHANNEL__:40", then 41, and so on.
    Args of(const d::Type& type) {
        switch (type.kind) {
            case d::Kind::Usize:
                return 1;
            case d::Kind::U8:
                return 3;
            case d::Kind::U32:
                return 77;
            case d::Kind::F64:
                return 1.5;
            case d::Kind::Bool:
                return true;
            case d::Kind::String:
                return "sample";
            case d::Kind::Unit:
                return nullptr;
            case d::Kind::Option:
                return of(*type.of);
            case d::Kind::List:
                return Args::array({of(*type.of)});
            case d::Kind::Ref:
                return of(*d::find_type(type.name));
            case d::Kind::Channel:
                channels.push_back(next_channel_);
                return fmt::format("__CHANNEL__:{}", next_channel_++);
        }
        return nullptr;
    }

    // Ids in creation order; call() stops a poll through the first one.
    std::vector<std::uint32_t> channels;

  private:
    // An enumeration yields its last variant's tag. A record fills each typed field. A tagged
    // union puts its last variant's tag first, then that variant's fields.
    Args of(const d::NamedType& named) {
        if (named.shape == d::Shape::Enumeration)
            return named.variants.back().tag;
        const auto& fields =
            named.shape == d::Shape::Record ? named.fields : named.variants.back().fields;
        Args json = Args::object();
        if (named.shape == d::Shape::TaggedUnion)
            json[std::string(named.tag)] = named.variants.back().tag;
        for (const auto& field : fields) {
            if (field.type != nullptr)
                json[std::string(field.key)] = of(*field.type);
        }
        return json;
    }

    std::uint32_t next_channel_ = kFirstChannel;
};

// The parameters the page must send, in signature order. The tests pair the i-th one with
// command.arguments[i].
std::vector<const Parameter*> described_parameters(const d::Command& command) {
    std::vector<const Parameter*> described;
    for (const auto& parameter : command.signature.parameters) {
        if (d::is_described(parameter))
            described.push_back(&parameter);
    }
    return described;
}

// Manages every kind of state the commands look up, so no call fails on unmanaged state.
class DescribedCommands : public HardwareFixture {
  protected:
    DescribedCommands() {
        manage_tasks();
        manage_app_state();
        manage_hardware();
    }

    // Invokes and awaits the answer. A poll is stopped through its first channel once that has
    // carried `messages`.
    Settle call(const d::Command& command, Args args, const Samples& samples,
                std::size_t messages = 1) {
        // A poll never answers until it is stopped, so the reply is awaited only after stop_task
        // has run with the first channel's id.
        const auto id = start(std::string(command.signature.name), std::move(args));
        if (!samples.channels.empty()) {
            const auto channel = samples.channels.front();
            EXPECT_TRUE(page->wait_for_channel_messages(channel, messages))
                << command.signature.name;
            invoke("stop_task", {{"id", channel}});
        }
        return await_settle(id);
    }
};

// Each command, called with samples of its described arguments, must be dispatched, must get past
// argument decoding, and must answer with a value fitting its described ok or err type.
TEST_F(DescribedCommands, EachRunsWithItsDescribedArgumentsAndAnswersInItsResultType) {
    for (const auto& command : d::commands()) {
        const std::string name(command.signature.name);
        Samples samples;
        Args args = Args::object();
        const auto described = described_parameters(command);
        for (std::size_t i = 0; i < described.size(); ++i)
            args[std::string(described[i]->key)] = samples.of(*command.arguments[i]);

        const auto reply = call(command, args, samples);
        const Json value = Json::parse(reply.json);
        EXPECT_NE(reply.json, rejection(platform::shell::command_not_found_text(name))) << name;
        EXPECT_FALSE(value.is_string() && value.get<std::string>().starts_with("invalid args"))
            << name << ": " << reply.json;
        EXPECT_EQ(mismatch(value, reply.ok ? command.ok : command.err, name), "") << reply.json;
    }
}

// Each described key is dropped in turn. For update_axis_name with axisIndex dropped, the
// rejection is "invalid args `axisIndex` for command `update_axis_name`: command update_axis_name
// missing required key axisIndex". Samples are rebuilt per drop, so channel ids restart at 40.
TEST_F(DescribedCommands, DroppingAnyDescribedKeyIsRejectedNamingIt) {
    for (const auto& command : d::commands()) {
        const std::string name(command.signature.name);
        const auto described = described_parameters(command);
        for (std::size_t dropped = 0; dropped < described.size(); ++dropped) {
            Samples samples;
            Args args = Args::object();
            for (std::size_t i = 0; i < described.size(); ++i) {
                const auto value = samples.of(*command.arguments[i]);
                if (i != dropped)
                    args[std::string(described[i]->key)] = value;
            }
            const std::string key(described[dropped]->key);
            const auto reply = invoke(name, args);
            EXPECT_EQ(reply.json,
                      rejection(fmt::format(
                          "invalid args `{}` for command `{}`: command {} missing required key {}",
                          key, name, name, key)));
        }
    }
}

// Names that differ only by case, a trailing space or camelCase, a plugin-style name and the empty
// name are all answered as not found.
TEST_F(DescribedCommands, NamesOutsideTheDescriptionsAreNotDispatched) {
    for (const auto name : {"Get_axes", "get_axes ", "getAxes", "plugin:event|listen", ""}) {
        EXPECT_EQ(invoke(name).json, rejection(platform::shell::command_not_found_text(name)));
    }
}

TEST_F(DescribedCommands, EventsAndChannelMessagesTheCommandsCauseFitTheirDescriptions) {
    // One scanned port, so the poll has a port list to send on its refresh channel.
    backend->set_scan_result(
        std::vector<orvex_hardware::DevicePort>{orvex_hardware::DevicePort::rilvane_v4(
            "/dev/ttyUSB0", orvex_hardware::SerialBaudRate::B9600, "2.10")});
    for (const auto& command : d::commands()) {
        Samples samples;
        Args args = Args::object();
        const auto described = described_parameters(command);
        for (std::size_t i = 0; i < described.size(); ++i)
            args[std::string(described[i]->key)] = samples.of(*command.arguments[i]);
        // Polls are stopped after two messages on their first channel.
        call(command, args, samples, 2);
    }
    ASSERT_FALSE(page->events().empty());
    for (const auto& event : page->events()) {
        const auto described = std::find_if(d::events().begin(), d::events().end(),
                                            [&](const auto& e) { return e.name == event.name; });
        ASSERT_NE(described, d::events().end()) << event.name;
        // Every event a command caused must be described, and its payload must fit the described
        // type.
        EXPECT_EQ(mismatch_named(Json::parse(event.json), described->payload, event.name), "");
    }
    // The channel check below relies on the poll being the first described command, which is
    // asserted.
    const auto& poll = d::commands()[0];
    ASSERT_EQ(poll.signature.name, "poll_available_ports");
    ASSERT_FALSE(page->channel_messages().empty());
    for (const auto& message : page->channel_messages()) {
        // Only the refresh channel of each call (id 40) is checked; messages on the other channel
        // are skipped.
        if (message.id != kFirstChannel)
            continue;
        // `of` of the channel argument is the type of each message it carries: a list of
        // DevicePort.
        EXPECT_EQ(mismatch(Json::parse(message.json), *poll.arguments[0]->of, "channel"), "");
    }
}

// Turns each enum value into JSON through its own conversion and reads back the text.
template <class E>
std::vector<std::string> written_texts(std::span<const E> values) {
    std::vector<std::string> texts;
    for (const auto value : values) {
        nlohmann::ordered_json json = value;
        texts.push_back(json.get<std::string>());
    }
    return texts;
}

// The tags of a described enumeration, in description order.
std::vector<std::string> described_values(std::string_view name) {
    std::vector<std::string> values;
    for (const auto& variant : d::find_type(name)->variants)
        values.emplace_back(variant.tag);
    return values;
}

// The values of a state enum table, in table order.
template <class E, std::size_t N>
std::vector<E> values_of(const std::array<state::EnumEntry<E>, N>& entries) {
    std::vector<E> values;
    for (const auto& entry : entries)
        values.push_back(entry.value);
    return values;
}

// Order matters: the writers' tables and the descriptions must list the same texts in the same
// order. Baud rates are listed by casting each index from 0 up to the count.
TEST(DescribedTypes, EnumerationsListEveryTextTheWritersUseInOrder) {
    EXPECT_EQ(written_texts<state::Units>(values_of(state::kUnitsEntries)),
              described_values("Units"));
    EXPECT_EQ(written_texts<state::Precision>(values_of(state::kPrecisionEntries)),
              described_values("Precision"));
    EXPECT_EQ(written_texts<state::FractionalMode>(values_of(state::kFractionalModeEntries)),
              described_values("FractionalMode"));
    std::vector<std::string> rates;
    for (std::size_t i = 0; i < orvex_hardware::kSerialBaudRateCount; ++i) {
        rates.emplace_back(state::baud_rate_text(static_cast<orvex_hardware::SerialBaudRate>(i)));
    }
    EXPECT_EQ(rates, described_values("SerialBaudRate"));
}

TEST(DescribedTypes, EveryVariantTheWritersProduceFitsItsDescription) {
    using orvex_hardware::DevicePort;
    using orvex_hardware::SerialBaudRate;
    using orvex_hardware::corrections::LengthMM;
    using orvex_hardware::corrections::LinearAxisConfiguration;

    // One port of each constructor, so every DevicePort variant is checked.
    for (const auto& port : {DevicePort::daskel_v3("/dev/ttyS0", SerialBaudRate::B1200, "1"),
                             DevicePort::rilvane_v3("COM3", SerialBaudRate::B115200, "3.0"),
                             DevicePort::rilvane_v4("x", SerialBaudRate::B9600, "")}) {
        EXPECT_EQ(mismatch_named(state::device_port_to_json(port), "DevicePort"), "");
    }
    // All three AxisStatus variants: the empty one, connected, and detailed.
    for (const state::AxisStatus status :
         {state::AxisStatus{}, state::AxisStatus{state::AxisStatus::Connected{true}},
          state::AxisStatus{state::AxisStatus::Detailed{true, false, true}}}) {
        nlohmann::ordered_json json = status;
        EXPECT_EQ(mismatch_named(json, "AxisStatus"), "");
    }
    // One position and one pivot distance are set, so optional members are checked with values as
    // well as nulls.
    auto axes = state::default_axes();
    axes[1].linear_position = LengthMM{0.25};
    axes[2].linear_config.angle_gage_pivot_distance = LengthMM{0.08575};
    // The description at index 2 must be get_axes, whose ok type describes the axes array.
    const auto& get_axes = d::commands()[2];
    ASSERT_EQ(get_axes.signature.name, "get_axes");
    EXPECT_EQ(mismatch(state::axes_to_json(axes), get_axes.ok, "axes"), "");
    EXPECT_EQ(mismatch_named(state::linear_config_to_json(LinearAxisConfiguration{}),
                             "LinearAxisConfiguration"),
              "");
}

// A payload type must sit at `index` under both its event name and its type name, and a
// default-constructed payload must fit its description.
template <class P>
void expect_payload_described(std::size_t index) {
    const auto& event = d::events()[index];
    EXPECT_EQ(event.name, platform::shell::EventName<P>::value) << index;
    EXPECT_EQ(event.payload.name, P::kTypeName) << index;
    nlohmann::ordered_json json = P{};
    EXPECT_EQ(mismatch_named(json, P::kTypeName), "");
}

TEST(DescribedEvents, EachNameBelongsToItsPayloadTypeInRegistrationOrder) {
    constexpr auto kCount = std::tuple_size_v<events::EventPayloads>;
    ASSERT_EQ(d::events().size(), kCount);
    // An immediately invoked template lambda that expands one check per payload type, in tuple
    // order.
    [&]<std::size_t... I>(std::index_sequence<I...>) {
        (expect_payload_described<std::tuple_element_t<I, events::EventPayloads>>(I), ...);
    }
    (std::make_index_sequence<kCount>{});
    // The mounted event table must use the same names in the same order as the descriptions.
    const auto table = events::change_event_table();
    for (std::size_t i = 0; i < table.size(); ++i)
        EXPECT_EQ(table[i].name, d::events()[i].name);
}

TEST(DescribeDocument, TakesTheAgreedShape) {
    // Compact dumps of fixed entries. The commands, arguments and variants appear in their
    // described order, and events list keys only, not types.
    const auto json = d::to_json();
    const auto& update = json["commands"][3];
    EXPECT_EQ(update.dump(),
              R"({"name":"update_axis_name","asynchronous":true,"doc":" Update an axis name",)"
              R"("arguments":[{"name":"axis_index","key":"axisIndex","type":{"kind":"usize"}},)"
              R"({"name":"name","key":"name","type":{"kind":"string"}}],)"
              R"("result":{"ok":{"kind":"unit"},"err":{"kind":"string"}}})");
    EXPECT_EQ(json["commands"][0]["arguments"][0].dump(),
              R"({"name":"on_refresh","key":"onRefresh","type":{"kind":"channel","of":)"
              R"({"kind":"list","of":{"kind":"ref","name":"DevicePort"}}}})");
    EXPECT_EQ(json["types"]["AxisStatus"].dump(),
              R"({"kind":"tagged","tag":"type","variants":[{"tag":"none","fields":[]},)"
              R"({"tag":"connected","fields":[{"key":"connected","type":{"kind":"bool"}}]},)"
              R"({"tag":"detailed","fields":[{"key":"connected","type":{"kind":"bool"}},)"
              R"({"key":"faulted","type":{"kind":"bool"}},)"
              R"({"key":"low_battery","type":{"kind":"bool"}}]}]})");
    EXPECT_EQ(json["events"][2].dump(),
              R"({"name":"axis-name-changed","payload":"AxisNameChanged","keys":["axis","name"]})");
}

}  // namespace
}  // namespace scalvue::commands::tests
