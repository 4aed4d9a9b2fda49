// Stored axis rows and settings from arbitrary column values: a row built from any numbers and
// texts through axis_from_row, and a database whose tables someone rewrote without their types
// and checks, filled with values of any storage class, through the loads of the start-up. Every
// load must answer with settings or an error; an axis that loads must also save.

#include "persistence/axis_row.hpp"
#include "persistence/queries.hpp"
#include "persistence/settings.hpp"

#include <fuzzer/FuzzedDataProvider.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

namespace {

using namespace scalvue::persistence;
using platform::sql::Value;

// Picks one of six cases from the input: 0 gives NaN, 1 an infinity of either sign, 2 any double
// across the type's whole finite range, and 3 to 5 a value between minus and plus a million, so
// plain magnitudes get three of the six cases.
double any_double(FuzzedDataProvider& input) {
    switch (input.ConsumeIntegralInRange(0, 5)) {
        case 0:
            return std::numeric_limits<double>::quiet_NaN();
        case 1:
            return input.ConsumeBool() ? std::numeric_limits<double>::infinity()
                                       : -std::numeric_limits<double>::infinity();
        case 2:
            return input.ConsumeFloatingPoint<double>();
        default:
            return input.ConsumeFloatingPointInRange<double>(-1e6, 1e6);
    }
}

// One bool decides between free text of up to 32 bytes and one of the listed names; `valid` must
// hold at least one name, since the index range ends at size() - 1.
std::string any_text(FuzzedDataProvider& input, std::initializer_list<const char*> valid) {
    if (input.ConsumeBool()) {
        return input.ConsumeRandomLengthString(32);
    }
    const auto index = input.ConsumeIntegralInRange<std::size_t>(0, valid.size() - 1);
    return *(valid.begin() + index);
}

// The listed choices for the units, precision and fractional_mode texts, so a row often carries a
// known text while its numbers are wild.
constexpr std::initializer_list<const char*> kUnits{"in", "ft", "mm", "degrees"};
constexpr std::initializer_list<const char*> kPrecisions{"1dp", "2dp", "3dp"};
constexpr std::initializer_list<const char*> kFractionalModes{"decimal", "16ths",
                                                              "16ths_simplified", "32nds", "64ths"};

// Fills each field of an AxisRow, giving the pivot distances only some of the time, so rows both
// with and without them occur; any axis that axis_from_row returns must then save under an index
// from 0 to 7, or the run aborts.
void row_round_trip(FuzzedDataProvider& input) {
    AxisRow row;
    row.axis_index = input.ConsumeIntegral<std::int64_t>();
    row.name = input.ConsumeRandomLengthString(64);
    row.linear_offset = any_double(input);
    row.linear_datum_preset = any_double(input);
    row.linear_scale = any_double(input);
    if (input.ConsumeBool()) {
        row.linear_angle_gage_pivot_distance = any_double(input);
    }
    row.axial_offset = any_double(input);
    row.axial_datum_preset = any_double(input);
    row.axial_scale = any_double(input);
    if (input.ConsumeBool()) {
        row.axial_angle_gage_pivot_distance = any_double(input);
    }
    row.units = any_text(input, kUnits);
    row.precision = any_text(input, kPrecisions);
    row.fractional_mode = any_text(input, kFractionalModes);
    auto axis = axis_from_row(std::move(row));
    if (axis && !save_axis_parameters(*axis, input.ConsumeIntegralInRange(0, 7))) {
        std::abort();
    }
}

// One value of each storage class a typeless column can hold: null, an integer, a real from
// any_double, a blob of up to 16 bytes, a unit name as text, or free text.
Value any_value(FuzzedDataProvider& input) {
    switch (input.ConsumeIntegralInRange(0, 5)) {
        case 0:
            return std::monostate{};
        case 1:
            return input.ConsumeIntegral<std::int64_t>();
        case 2:
            return any_double(input);
        case 3: {
            const auto bytes =
                input.ConsumeBytes<std::uint8_t>(input.ConsumeIntegralInRange(0, 16));
            return platform::sql::Blob(bytes.begin(), bytes.end());
        }
        case 4:
            return std::string(*(kUnits.begin() + input.ConsumeIntegralInRange<std::size_t>(0, 3)));
        default:
            return input.ConsumeRandomLengthString(32);
    }
}

// Builds an in-memory database with the real column names but no types, so any class of value
// lands in any column, then runs the start-up loads on it.
void tampered_database(FuzzedDataProvider& input) {
    auto connection = platform::sql::Connection::open(":memory:");
    if (!connection) {
        std::abort();
    }
    // The columns of the real tables, without types, constraints or STRICT.
    if (!connection->execute_script(
            "CREATE TABLE app_config (key, value);"
            "CREATE TABLE axes (axis_index, name, linear_offset, linear_datum_preset, "
            "linear_scale, linear_angle_gage_pivot_distance, axial_offset, axial_datum_preset, "
            "axial_scale, axial_angle_gage_pivot_distance, units, precision, fractional_mode);")) {
        std::abort();
    }
    // Up to ten rows, each with 13 values, one per column of axes in order.
    for (int rows = input.ConsumeIntegralInRange(0, 10); rows > 0; --rows) {
        std::array<Value, 13> values;
        for (auto& value : values) {
            value = any_value(input);
        }
        if (input.ConsumeBool()) {
            // Sometimes the axis_index column is set to an integer from -1 to 8, so rows reach the
            // indices just inside and outside the range of eight axes instead of only random ones.
            values[0] = static_cast<std::int64_t>(input.ConsumeIntegralInRange(-1, 8));
        }
        (void)connection->execute("INSERT INTO axes VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?)", values);
    }
    // Each setting key is inserted at most once and may be missing, so the loads meet both an
    // absent and an oddly typed value.
    for (const char* key : {"default_port", "number_axes_shown"}) {
        if (input.ConsumeBool()) {
            const std::array<Value, 2> values{std::string(key), any_value(input)};
            (void)connection->execute("INSERT INTO app_config VALUES (?, ?)", values);
        }
    }
    (void)load_default_port(*connection);
    (void)load_axes(*connection);
    // A load that fails or finds no value passes; a value it does return must be from 1 to 8.
    if (auto shown = load_number_axes_shown(*connection);
        shown && *shown && (**shown < 1 || **shown > 8)) {
        std::abort();
    }
    // load_settings takes the connection over, so it must run after the single loads above;
    // whatever the tables hold, its number of axes shown must still be from 1 to 8.
    const StoredSettings settings = load_settings(Database(std::move(*connection)));
    if (settings.number_axes_shown < 1 || settings.number_axes_shown > 8) {
        std::abort();
    }
}

}  // namespace

// The first bool picks one of the two targets, which then consumes the rest of the input.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    if (input.ConsumeBool()) {
        row_round_trip(input);
    } else {
        tampered_database(input);
    }
    return 0;
}
