#include "platform/shell/responder.hpp"

#include "platform/shell/json_text.hpp"

#include <fmt/core.h>

#include <atomic>

namespace platform::shell {

namespace detail {

// Shared by the responder and, while a handler decides, by the shell's dispatch; whichever
// reference goes last rejects a call nobody settled.
class Settlement {
  public:
    Settlement(std::weak_ptr<PageSink> page, std::uint64_t call_id, std::string command)
        : page_(std::move(page)), call_id_(call_id), command_(std::move(command)) {}

    Settlement(const Settlement&) = delete;
    Settlement& operator=(const Settlement&) = delete;

    ~Settlement() { settle(false, rejection(Responder::dropped_text(command_))); }

    void settle(bool ok, std::string json) {
        if (settled_.exchange(true)) {
            return;
        }
        if (const auto page = page_.lock()) {
            // The page being gone is not the caller's failure: the reply is simply lost.
            (void)page->settle(call_id_, ok, std::move(json));
        }
    }

    bool is_settled() const { return settled_.load(); }

    static std::string rejection(std::string text) {
        return to_json_text(nlohmann::ordered_json(std::move(text)));
    }

  private:
    std::weak_ptr<PageSink> page_;
    std::uint64_t call_id_;
    std::string command_;
    std::atomic<bool> settled_{false};
};

}  // namespace detail

Responder::Responder(std::weak_ptr<PageSink> page, std::uint64_t call_id, std::string command)
    : settlement_(
          std::make_shared<detail::Settlement>(std::move(page), call_id, std::move(command))) {}

void Responder::resolve(const nlohmann::ordered_json& value) const {
    if (settlement_) {
        settlement_->settle(true, to_json_text(value));
    }
}

void Responder::reject(std::string text) const {
    if (settlement_) {
        settlement_->settle(false, detail::Settlement::rejection(std::move(text)));
    }
}

bool Responder::is_settled() const {
    return settlement_ && settlement_->is_settled();
}

std::string Responder::dropped_text(std::string_view command) {
    return fmt::format("Command {} ended without a reply", command);
}

}  // namespace platform::shell
