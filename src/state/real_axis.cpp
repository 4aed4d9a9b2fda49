/*
 * Builds the starting set of axes, and a debug text that shows every field of an axis, including
 * the raw reading that the JSON form leaves out.
 */
#include "state/real_axis.hpp"

#include "platform/core/float_format.hpp"
#include "platform/core/quote.hpp"

#include <fmt/format.h>

namespace scalvue::state {

namespace {

using orvex_hardware::corrections::LinearAxisConfiguration;

// Wraps an optional as Some(shown value) or the word None, using the given formatter for the
// contained value.
template <class T, class Show>
std::string optional_form(const std::optional<T>& value, Show show) {
    return value ? fmt::format("Some({})", show(*value)) : std::string("None");
}

}  // namespace

Axes default_axes() {
    RealAxis axis{
        .name = "Axis",
        .linear_config = LinearAxisConfiguration::default_configuration(),
        .axial_config = LinearAxisConfiguration::angle_gage_default(),
        .units = Units::Millimeters,
        .precision = Precision::ThreeDp,
        .fractional_mode = FractionalMode::Decimal,
        .status = AxisStatus::None{},
        .last_raw_position = std::nullopt,
        .linear_position = std::nullopt,
        .angular_position = std::nullopt,
    };
    // Every slot gets a copy of the one axis, so all eight start equal.
    Axes axes;
    axes.fill(axis);
    return axes;
}

std::string debug_form(const RealAxis& axis) {
    using orvex_hardware::corrections::debug_form;
    // The block-scope using-declaration above hides the state overloads of debug_form, which is
    // why the enum and status calls below are qualified with state::. This lambda reaches the
    // corrections overloads for the two positions.
    const auto show = [](const auto& value) { return debug_form(value); };
    return fmt::format(
        "RealAxis {{ name: {}, linear_config: {}, axial_config: {}, units: {}, precision: {}, "
        "fractional_mode: {}, status: {}, last_raw_position: {}, linear_position: {}, "
        "angular_position: {} }}",
        platform::quote(axis.name), debug_form(axis.linear_config), debug_form(axis.axial_config),
        state::debug_form(axis.units), state::debug_form(axis.precision),
        state::debug_form(axis.fractional_mode), state::debug_form(axis.status),
        optional_form(
            axis.last_raw_position,
            [](double raw) { return platform::format_shortest(raw, platform::FloatStyle::Debug); }),
        optional_form(axis.linear_position, show), optional_form(axis.angular_position, show));
}

}  // namespace scalvue::state
