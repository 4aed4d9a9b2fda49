#pragma once

#include <optional>
#include <string_view>

namespace orvex_hardware::devices {

// Reads a number the way the devices write it, whatever the process locale:
//   [+-] ( digits | digits "." digits? | "." digits ) ( ("e"|"E") [+-] digits )?
//   [+-] ( "inf" | "infinity" | "nan" )   (any letter case)
// No blanks anywhere. Magnitudes too large for a double give an infinity, too small a zero.
// Nothing when the text does not follow the grammar.
std::optional<double> read_decimal_text(std::string_view text);

}  // namespace orvex_hardware::devices
