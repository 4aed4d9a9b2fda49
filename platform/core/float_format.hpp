#pragma once

#include <string>

namespace platform {

// Where a shortest round-trip number switches from plain to exponent notation.
enum class FloatStyle {
    // Debug form: exponent below 1e-4 and from 1e16 up (0.00001 -> "1e-5").
    Debug,
    // JSON form: exponent below 1e-5 and from 1e16 up (0.00001 -> "0.00001", 1e-6 -> "1e-6").
    Json,
};

// The shortest decimal text that reads back to the same double. In plain notation an integral
// value keeps ".0" (90 -> "90.0"); exponents carry no '+' and no leading zeros ("1.5e16", "1e-7").
// Non-finite values give "NaN", "inf" and "-inf"; callers that need null check first.
std::string format_shortest(double value, FloatStyle style);

}  // namespace platform
