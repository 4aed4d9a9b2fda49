/*
 * Builds the fake page and the app on the worker and blocking pools, and starts commands the way
 * the page would.
 */
#include "platform/testing/running_app.hpp"

#include "platform/shell/responder.hpp"

namespace platform::testing {

RunningApp::RunningApp(std::shared_ptr<shell::PageSink> observer)
    : page(std::make_shared<FakePage>(std::move(observer))),
      app(shell::AppHandle::create(page, workers.executor(), blocking)) {}

std::uint64_t RunningApp::start(const shell::InvokeHandler& handler, std::string command,
                                nlohmann::json args) {
    // The atomic pre-increment hands out ids 1, 2, 3 and so on, so no two calls share one, even
    // from several threads; the id ties the Responder's reply to the page's wait_for_settle.
    const std::uint64_t id = ++next_call_id_;
    shell::Responder responder(app.page_sink(), id, command);
    shell::dispatch_invocation(
        handler, shell::Invocation{std::move(command), std::move(args), std::move(responder), app});
    return id;
}

}  // namespace platform::testing
