/*
 * Computes SHA-384 digests with OpenSSL's one-shot EVP_Digest, and writes them out as lower-case
 * hex for messages and tests.
 */
#include "platform/sql/checksum.hpp"

#include <fmt/format.h>
#include <openssl/evp.h>

#include <sqlite3.h>

namespace platform::sql {

Result<Sha384, Error> sha384(std::string_view bytes) {
    Sha384 digest{};
    unsigned int size = 0;
    // A reported size other than 48 also counts as a failure, so a returned digest is always fully
    // written.
    if (EVP_Digest(bytes.data(), bytes.size(), digest.data(), &size, EVP_sha384(), nullptr) != 1 ||
        size != digest.size()) {
        return err(Error{SQLITE_NOMEM, "the SHA-384 digest could not be computed"});
    }
    return digest;
}

std::string to_hex(const Sha384& digest) {
    std::string text;
    text.reserve(digest.size() * 2);
    for (auto byte : digest) {
        // Each byte gives two digits, for example 0x0a becomes "0a", so a digest gives 96
        // characters.
        fmt::format_to(std::back_inserter(text), "{:02x}", byte);
    }
    return text;
}

}  // namespace platform::sql
