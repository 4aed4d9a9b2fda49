#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/core/result.hpp"
#include "platform/sql/error.hpp"

namespace platform::sql {

using Sha384 = std::array<std::uint8_t, 48>;

// The SHA-384 digest of `bytes`. It fails only when libcrypto cannot work (no memory, a
// configuration that forbids the digest); that is reported as out of memory, not as bad content.
Result<Sha384, Error> sha384(std::string_view bytes);

// Lower-case hexadecimal form of a digest, for messages and tests.
std::string to_hex(const Sha384& digest);

}  // namespace platform::sql
