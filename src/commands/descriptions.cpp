/*
 * Describes, as constant data checked at compile time, each command's arguments and results, the
 * named types they use and the events the app emits, for the describe tool to print. Types are
 * small nodes: scalars; Option, List and Channel wrap another Type through `of`; and Ref names a
 * NamedType that is resolved only by looking its name up in kNamedTypes. Each command description
 * points at the same Signature object as the command table, and static_asserts tie the two tables
 * together and require every Ref to resolve. The public functions expose the tables as spans.
 */
#include "commands/descriptions.hpp"

#include <algorithm>
#include <array>

namespace scalvue::commands::descriptions {

namespace {

// Types of arguments, results and fields.
constexpr Type kUsize{Kind::Usize};
constexpr Type kU8{Kind::U8};
constexpr Type kU32{Kind::U32};
constexpr Type kF64{Kind::F64};
constexpr Type kBool{Kind::Bool};
constexpr Type kString{Kind::String};
constexpr Type kUnit{Kind::Unit};
// A wrapper points at a Type with static storage, which lets it be constexpr and shared; Option of
// String is one node pointing at kString.
constexpr Type kOptionString{Kind::Option, &kString};
constexpr Type kOptionF64{Kind::Option, &kF64};

// A Ref has no `of` and is known only by its name; references_resolve checks each name against
// kNamedTypes at compile time.
constexpr Type kUnits{Kind::Ref, nullptr, "Units"};
constexpr Type kPrecision{Kind::Ref, nullptr, "Precision"};
constexpr Type kFractionalMode{Kind::Ref, nullptr, "FractionalMode"};
constexpr Type kAxisStatus{Kind::Ref, nullptr, "AxisStatus"};
constexpr Type kRealAxis{Kind::Ref, nullptr, "RealAxis"};
constexpr Type kLinearAxisConfiguration{Kind::Ref, nullptr, "LinearAxisConfiguration"};
constexpr Type kDevicePort{Kind::Ref, nullptr, "DevicePort"};
constexpr Type kSerialBaudRate{Kind::Ref, nullptr, "SerialBaudRate"};

// Wrappers nest. kDevicePortListChannel is a Channel of a List of a Ref to DevicePort, three nodes
// deep, and references_resolve follows `of` down to the Ref.
constexpr Type kOptionDevicePort{Kind::Option, &kDevicePort};
constexpr Type kDevicePortList{Kind::List, &kDevicePort};
constexpr Type kRealAxisList{Kind::List, &kRealAxis};
constexpr Type kDevicePortListChannel{Kind::Channel, &kDevicePortList};
constexpr Type kStringChannel{Kind::Channel, &kString};

// Named types of the device library.

constexpr std::array<Variant, 7> kBaudRates{{
    {"B1200", "b1200", "", {}},
    {"B2400", "b2400", "", {}},
    {"B9600", "b9600", "", {}},
    {"B19200", "b19200", "", {}},
    {"B38400", "b38400", "", {}},
    {"B57600", "b57600", "", {}},
    {"B115200", "b115200", "", {}},
}};

// The three device families share one field list, so every variant of the tagged DevicePort
// carries the same comPort, baudRate and fwVersion fields.
constexpr std::array<Field, 3> kDevicePortFields{{
    {"com_port", "comPort", "", &kString},
    {"baud_rate", "baudRate", "", &kSerialBaudRate},
    {"fw_version", "fwVersion", "", &kString},
}};

constexpr std::array<Variant, 3> kDeviceFamilies{{
    {"DaskelV3", "daskelV3", "", kDevicePortFields},
    {"RilvaneV3", "rilvaneV3", "", kDevicePortFields},
    {"RilvaneV4", "rilvaneV4", "", kDevicePortFields},
}};

// angle_gage_pivot_distance is the only optional field here, typed Option of F64; the other three
// are plain F64.
constexpr std::array<Field, 4> kLinearAxisConfigurationFields{{
    {"offset", "offset", "", &kF64},
    {"datum_preset", "datumPreset", "", &kF64},
    {"scale", "scale", "", &kF64},
    {"angle_gage_pivot_distance", "angleGagePivotDistance", "", &kOptionF64},
}};

// Named types of the axis model.

constexpr std::array<Variant, 4> kUnitsVariants{{
    {"Inches", "in", " Inches", {}},
    {"Feet", "ft", " Feet", {}},
    {"Millimeters", "mm", " Millimeters", {}},
    {"Degrees", "degrees", " Degrees", {}},
}};

constexpr std::array<Variant, 3> kPrecisionVariants{{
    {"OneDp", "1dp", " 1 decimal place", {}},
    {"TwoDp", "2dp", " 2 decimal places", {}},
    {"ThreeDp", "3dp", " 3 decimal places", {}},
}};

constexpr std::array<Variant, 5> kFractionalModeVariants{{
    {"Decimal", "decimal", " Decimal display", {}},
    {"Sixteenths", "16ths", " Sixteenths of an inch; 12' 3 4/16\"", {}},
    {"SixteenthsSimplified",
     "16ths_simplified",
     " Sixteenths of an inch, simplified formatting; 120304",
     {}},
    {"ThirtySeconds", "32nds", " Thirty-seconds of an inch", {}},
    {"SixtyFourths", "64ths", " Sixty-fourths of an inch", {}},
}};

// Both status variants that report a connection share kConnected: Connected lists only it, and
// Detailed lists it first, followed by faulted and low_battery.
constexpr Field kConnected{"connected", "connected", " Whether the axis is connected", &kBool};
constexpr std::array<Field, 1> kConnectedFields{{kConnected}};
constexpr std::array<Field, 3> kDetailedFields{{
    kConnected,
    {"faulted", "faulted", " Whether the axis has a fault condition", &kBool},
    {"low_battery", "low_battery", " Whether the axis has low battery", &kBool},
}};
// None has no fields. tagged() sets the tag key to "type", and that key tells the three variants
// apart.
constexpr std::array<Variant, 3> kAxisStatusVariants{{
    {"None", "none", " Axis status info not provided", {}},
    {"Connected", "connected", " Axis connectivity only", kConnectedFields},
    {"Detailed", "detailed", " Axis RF status provided", kDetailedFields},
}};

// last_raw_position has a null type, which every_reference_resolves accepts, since fields_resolve
// skips any field without a type.
constexpr std::array<Field, 10> kRealAxisFields{{
    {"name", "name", " Display name for the axis", &kString},
    {"linear_config", "linearConfig", " Orvex hardware linear axis configuration",
     &kLinearAxisConfiguration},
    {"axial_config", "axialConfig", " Orvex hardware axial axis configuration",
     &kLinearAxisConfiguration},
    {"units", "units", " Units of measurement", &kUnits},
    {"precision", "precision", " Decimal precision", &kPrecision},
    {"fractional_mode", "fractionalMode", " Fractional display mode", &kFractionalMode},
    {"status", "status", " Current status of the axis", &kAxisStatus},
    {"last_raw_position", "lastRawPosition", " Last raw position reading from the device", nullptr},
    {"linear_position", "linearPosition", " Linear corrected position", &kOptionF64},
    {"angular_position", "angularPosition", " Angular corrected position", &kOptionF64},
}};

// Event payloads: records whose keys are their declared names.

constexpr Field kAxis{"axis", "axis", " The axis index (0-7)", &kUsize};

// These payload keys stay snake_case, such as linear_config, where RealAxis uses the camelCase
// linearConfig.
constexpr std::array<Field, 1> kDefaultPortChanged{{
    {"port", "port", " The new default device port (None if unset)", &kOptionString},
}};
constexpr std::array<Field, 1> kConnectedPortChanged{{
    {"port", "port", " The new connected device port (None if disconnected)", &kOptionDevicePort},
}};
constexpr std::array<Field, 2> kAxisNameChanged{{
    kAxis,
    {"name", "name", " The new name", &kString},
}};
constexpr std::array<Field, 2> kAxisLinearConfigChanged{{
    kAxis,
    {"linear_config", "linear_config", " The new linear configuration", &kLinearAxisConfiguration},
}};
constexpr std::array<Field, 2> kAxisAxialConfigChanged{{
    kAxis,
    {"axial_config", "axial_config", " The new axial configuration", &kLinearAxisConfiguration},
}};
constexpr std::array<Field, 2> kAxisUnitsChanged{{
    kAxis,
    {"units", "units", " The new units", &kUnits},
}};
constexpr std::array<Field, 2> kAxisPrecisionChanged{{
    kAxis,
    {"precision", "precision", " The new precision", &kPrecision},
}};
constexpr std::array<Field, 2> kAxisFractionalModeChanged{{
    kAxis,
    {"fractional_mode", "fractional_mode", " The new fractional mode", &kFractionalMode},
}};
constexpr std::array<Field, 2> kAxisStatusChanged{{
    kAxis,
    {"status", "status", " The new status", &kAxisStatus},
}};
// Both positions are Option of F64, so either one may be absent from an event.
constexpr std::array<Field, 3> kAxisPositionChanged{{
    kAxis,
    {"linear", "linear", " The new linear position (in millimeters, after correction)",
     &kOptionF64},
    {"angular", "angular", " The new angular position (in degrees, after correction)", &kOptionF64},
}};
// Seven fields. Unlike RealAxis, there is no axial_config, no raw position and no corrected
// positions.
constexpr std::array<Field, 7> kAxisChanged{{
    kAxis,
    {"name", "name", " The new axis name", &kString},
    {"linear_config", "linear_config", " The new linear configuration", &kLinearAxisConfiguration},
    {"units", "units", " The new units", &kUnits},
    {"precision", "precision", " The new precision", &kPrecision},
    {"fractional_mode", "fractional_mode", " The new fractional mode", &kFractionalMode},
    {"status", "status", " The new status", &kAxisStatus},
}};
constexpr std::array<Field, 1> kNumberAxesShownChanged{{
    {"number_axes_shown", "number_axes_shown", " The new number of axes to display (1-8)", &kU8},
}};

// Module paths stored with each named type as text only; nothing in this file checks them.
constexpr std::string_view kDevices = "orvex_hardware::devices";
constexpr std::string_view kMessages = "orvex_hardware::messages";
constexpr std::string_view kLinear = "orvex_hardware::corrections::linear";
constexpr std::string_view kState = "orvex_scalvue_lib::state";
constexpr std::string_view kEventsModule = "orvex_scalvue_lib::events";

// Each of the three helpers fills a NamedType for one shape and leaves the other shape's span
// empty. Only tagged sets a tag key.
constexpr NamedType record(std::string_view name, std::string_view module_path,
                           std::string_view doc, std::span<const Field> fields) {
    return {name, module_path, doc, Shape::Record, fields, {}};
}

constexpr NamedType enumeration(std::string_view name, std::string_view module_path,
                                std::string_view doc, std::span<const Variant> variants) {
    return {name, module_path, doc, Shape::Enumeration, {}, variants};
}

constexpr NamedType tagged(std::string_view name, std::string_view module_path,
                           std::string_view doc, std::span<const Variant> variants) {
    return {name, module_path, doc, Shape::TaggedUnion, {}, variants, "type"};
}

// Index of the first event payload in kNamedTypes. The eight device and axis model types,
// DevicePort through AxisStatus, come before it.
constexpr std::size_t kPayloadsStart = 8;

// Twenty named types: eight model types, then twelve event payloads. Ref names resolve against
// this array, and find_type searches it in this order.
constexpr std::array<NamedType, 20> kNamedTypes{{
    tagged("DevicePort", kMessages, "", kDeviceFamilies),
    enumeration("SerialBaudRate", kDevices, "", kBaudRates),
    record("RealAxis", kState, " Configuration and state for a single axis", kRealAxisFields),
    record("LinearAxisConfiguration", kLinear, "", kLinearAxisConfigurationFields),
    enumeration("Units", kState, " Units of measurement for an axis", kUnitsVariants),
    enumeration("Precision", kState, " Decimal precision for measurement display",
                kPrecisionVariants),
    enumeration("FractionalMode", kState, " Fractional display mode for imperial measurements",
                kFractionalModeVariants),
    tagged("AxisStatus", kState, " Status of an axis", kAxisStatusVariants),
    // kPayloadsStart
    record("DefaultPortChanged", kEventsModule, " Event fired when the default device port changes",
           kDefaultPortChanged),
    record("ConnectedPortChanged", kEventsModule,
           " Event fired when the connected device port changes", kConnectedPortChanged),
    record("AxisNameChanged", kEventsModule, " Event fired when an axis name changes",
           kAxisNameChanged),
    record("AxisLinearConfigChanged", kEventsModule,
           " Event fired when an axis linear configuration changes", kAxisLinearConfigChanged),
    record("AxisAxialConfigChanged", kEventsModule,
           " Event fired when an axis axial configuration changes", kAxisAxialConfigChanged),
    record("AxisUnitsChanged", kEventsModule, " Event fired when an axis units change",
           kAxisUnitsChanged),
    record("AxisPrecisionChanged", kEventsModule, " Event fired when an axis precision changes",
           kAxisPrecisionChanged),
    record("AxisFractionalModeChanged", kEventsModule,
           " Event fired when an axis fractional mode changes", kAxisFractionalModeChanged),
    record("AxisStatusChanged", kEventsModule, " Event fired when an axis status changes",
           kAxisStatusChanged),
    record("AxisPositionChanged", kEventsModule, " Event fired when an axis position changes",
           kAxisPositionChanged),
    record("AxisChanged", kEventsModule, " Event fired when an entire axis configuration changes",
           kAxisChanged),
    record("NumberAxesShownChanged", kEventsModule,
           " Event fired when the number of axes shown changes", kNumberAxesShownChanged),
}};

// Each event takes its payload by position, kPayloadsStart plus an offset. For example,
// axis-position-changed is at 8 + 9 = 17, which is AxisPositionChanged. Inserting a model type
// without raising kPayloadsStart would pair events with the wrong records.
constexpr std::array<Event, 12> kEventTable{{
    {"default-port-changed", kNamedTypes[kPayloadsStart + 0]},
    {"connected-port-changed", kNamedTypes[kPayloadsStart + 1]},
    {"axis-name-changed", kNamedTypes[kPayloadsStart + 2]},
    {"axis-linear-config-changed", kNamedTypes[kPayloadsStart + 3]},
    {"axis-axial-config-changed", kNamedTypes[kPayloadsStart + 4]},
    {"axis-units-changed", kNamedTypes[kPayloadsStart + 5]},
    {"axis-precision-changed", kNamedTypes[kPayloadsStart + 6]},
    {"axis-fractional-mode-changed", kNamedTypes[kPayloadsStart + 7]},
    {"axis-status-changed", kNamedTypes[kPayloadsStart + 8]},
    {"axis-position-changed", kNamedTypes[kPayloadsStart + 9]},
    {"axis-changed", kNamedTypes[kPayloadsStart + 10]},
    {"number-axes-shown-changed", kNamedTypes[kPayloadsStart + 11]},
}};

// The arguments of each command, in the order of its page-supplied parameters.
constexpr std::array<const Type*, 0> kNoArguments{};
// Same order as the channels in kPollAvailablePorts: onRefresh carries lists of device ports and
// onError carries strings.
constexpr std::array<const Type*, 2> kPollArguments{&kDevicePortListChannel, &kStringChannel};
constexpr std::array<const Type*, 1> kTaskId{&kU32};
// Axis indices are usize, the same type as the axis field in the event payloads.
constexpr std::array<const Type*, 2> kAxisAndName{&kUsize, &kString};
constexpr std::array<const Type*, 2> kAxisAndUnits{&kUsize, &kUnits};
constexpr std::array<const Type*, 2> kAxisAndPrecision{&kUsize, &kPrecision};
constexpr std::array<const Type*, 2> kAxisAndFractionalMode{&kUsize, &kFractionalMode};
// Linear and axial updates share one argument list, since both take a LinearAxisConfiguration.
constexpr std::array<const Type*, 2> kAxisAndConfiguration{&kUsize, &kLinearAxisConfiguration};
constexpr std::array<const Type*, 1> kPortName{&kString};
constexpr std::array<const Type*, 1> kAxisOnly{&kUsize};
constexpr std::array<const Type*, 1> kNumberAxesShown{&kU8};

namespace s = signatures;

// Each entry holds the command's signature from the table, its doc, a flag set to true on all
// seventeen, its argument types, then its ok and err result types. The err type is String for
// every command except stop_task, whose err is Unit.
constexpr std::array<Command, 17> kCommandDescriptions{{
    {s::kPollAvailablePorts,
     " Poll available device ports and send updates via channels\n"
     " To end the polling, call [stop_task] with the channel id",
     true, kPollArguments, kUnit, kString},
    {s::kStopTask, " Stop a [platform::shell::MessageChannel] bound task by it's id", true, kTaskId,
     kUnit, kUnit},
    {s::kGetAxes, " Get all axes from the application state", true, kNoArguments, kRealAxisList,
     kString},
    {s::kUpdateAxisName, " Update an axis name", true, kAxisAndName, kUnit, kString},
    {s::kUpdateAxisUnits, " Update an axis units", true, kAxisAndUnits, kUnit, kString},
    {s::kUpdateAxisPrecision, " Update an axis precision", true, kAxisAndPrecision, kUnit, kString},
    {s::kUpdateAxisFractionalMode, " Update an axis fractional mode", true, kAxisAndFractionalMode,
     kUnit, kString},
    {s::kUpdateAxisLinearConfig, " Update an axis linear configuration", true,
     kAxisAndConfiguration, kUnit, kString},
    {s::kUpdateAxisAxialConfig, " Update an axis axial configuration", true, kAxisAndConfiguration,
     kUnit, kString},
    {s::kGetDefaultPort, " Get the default device port", true, kNoArguments, kOptionString,
     kString},
    {s::kGetConnectedPort, " Get the currently connected device port", true, kNoArguments,
     kOptionDevicePort, kString},
    {s::kConnectToPort, " Connect to a device port", true, kPortName, kUnit, kString},
    {s::kDisconnectFromPort, " Disconnect from the current device", true, kNoArguments, kUnit,
     kString},
    {s::kDatumAxis, " Datum an axis using the current raw position", true, kAxisOnly, kUnit,
     kString},
    {s::kAutoconfigureDevice, " Auto-configure the connected device with default settings", true,
     kNoArguments, kUnit, kString},
    {s::kGetNumberAxesShown, " Get the number of axes to display", true, kNoArguments, kU8,
     kString},
    {s::kUpdateNumberAxesShown, " Update the number of axes to display", true, kNumberAxesShown,
     kUnit, kString},
}};

// Checks the two tables entry by entry: the same length, the same Signature object at each index
// (so the order must match kCommands), and as many argument types as is_described accepts among
// the signature's parameters. For update_axis_name, two of the four parameters are page-supplied,
// matching the two types in kAxisAndName.
constexpr bool follows_the_command_table() {
    if (kCommandDescriptions.size() != kCommands.size()) {
        return false;
    }
    for (std::size_t i = 0; i < kCommands.size(); ++i) {
        const auto& description = kCommandDescriptions[i];
        // Compares addresses, not names, so a separate signature with the right name still fails.
        if (&description.signature != &kCommands[i].signature) {
            return false;
        }
        const auto& parameters = description.signature.parameters;
        if (static_cast<std::size_t>(std::count_if(parameters.begin(), parameters.end(),
                                                   is_described)) != description.arguments.size()) {
            return false;
        }
    }
    return true;
}
static_assert(follows_the_command_table(),
              "one description per command, in table order, typing each page-supplied parameter");

// Follows the wrapper pointers to the innermost type. Only a Ref needs a lookup, and it passes
// when some named type has its name; a Channel of a List of a Ref to DevicePort recurses twice
// before it finds DevicePort.
constexpr bool references_resolve(const Type& type) {
    if (type.of != nullptr) {
        return references_resolve(*type.of);
    }
    if (type.kind != Kind::Ref) {
        return true;
    }
    return std::any_of(kNamedTypes.begin(), kNamedTypes.end(),
                       [&](const NamedType& named) { return named.name == type.name; });
}

// Walks every record's fields and every variant's fields, then each command's arguments and both
// of its result types.
constexpr bool every_reference_resolves() {
    const auto fields_resolve = [](std::span<const Field> fields) {
        return std::all_of(fields.begin(), fields.end(), [](const Field& field) {
            // A field without a type is accepted unchecked.
            return field.type == nullptr || references_resolve(*field.type);
        });
    };
    for (const auto& named : kNamedTypes) {
        if (!fields_resolve(named.fields)) {
            return false;
        }
        for (const auto& variant : named.variants) {
            if (!fields_resolve(variant.fields)) {
                return false;
            }
        }
    }
    for (const auto& command : kCommandDescriptions) {
        for (const auto* argument : command.arguments) {
            if (!references_resolve(*argument)) {
                return false;
            }
        }
        if (!references_resolve(command.ok) || !references_resolve(command.err)) {
            return false;
        }
    }
    return true;
}
// Runs at compile time, so a Ref to a name that kNamedTypes lacks stops the build.
static_assert(every_reference_resolves(), "a described type refers to a type not described");

}  // namespace

// The accessors return views of static tables, valid for the whole run.
std::span<const Command> commands() {
    return kCommandDescriptions;
}

std::span<const NamedType> named_types() {
    return kNamedTypes;
}

std::span<const Event> events() {
    return kEventTable;
}

// A linear search by name over the twenty types, in table order, returning the first match. It
// returns nullptr when no name matches, so the result must be checked before use.
const NamedType* find_type(std::string_view name) {
    const auto found = std::find_if(kNamedTypes.begin(), kNamedTypes.end(),
                                    [&](const NamedType& named) { return named.name == name; });
    return found == kNamedTypes.end() ? nullptr : &*found;
}

}  // namespace scalvue::commands::descriptions
