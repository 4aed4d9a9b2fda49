#pragma once

// The reply path of one call from the page. It settles the call exactly once: the first resolve
// or reject wins and later ones are ignored. A call whose responder is dropped unsettled is
// rejected with a text naming the command, so no call on the page waits forever. Settling never
// fails from the caller's side: a page that is gone simply does not get the reply.

#include "platform/shell/page_sink.hpp"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <memory>
#include <string>

namespace platform::shell {

namespace detail {
class Settlement;
struct ResponderAccess;
}  // namespace detail

class Responder {
  public:
    Responder(std::weak_ptr<PageSink> page, std::uint64_t call_id, std::string command);
    Responder(Responder&&) noexcept = default;
    Responder& operator=(Responder&&) noexcept = default;
    Responder(const Responder&) = delete;
    Responder& operator=(const Responder&) = delete;
    ~Responder() = default;

    void resolve(const nlohmann::ordered_json& value) const;
    // Rejects with `text` as a JSON string.
    void reject(std::string text) const;

    bool is_settled() const;

    static std::string dropped_text(std::string_view command);

  private:
    explicit Responder(std::shared_ptr<detail::Settlement> settlement)
        : settlement_(std::move(settlement)) {}

    std::shared_ptr<detail::Settlement> settlement_;

    friend struct detail::ResponderAccess;
};

}  // namespace platform::shell
