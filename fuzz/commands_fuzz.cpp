// The command dispatcher with arbitrary arguments: any command of the table (or a name it does not
// know) with any JSON value as its payload, through the shell's dispatch as the page would call
// it. Every call must be answered exactly once, whatever the arguments.

#include "commands/command_table.hpp"
#include "commands/dispatch.hpp"
#include "events/announcer.hpp"
#include "events/payloads.hpp"
#include "hardware/tests/support/detached_hardware.hpp"
#include "platform/runtime/blocking_pool.hpp"
#include "platform/shell/app_handle.hpp"
#include "platform/shell/invocation.hpp"
#include "platform/testing/fake_page.hpp"
#include "state/app_state.hpp"
#include "tasks/tasks.hpp"

#include <fuzzer/FuzzedDataProvider.h>
#include <asio/io_context.hpp>
#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <variant>

namespace {

using namespace scalvue;

// The hardware task is not running here: nothing may open a port.
class NoDevices final : public hardware::DeviceBackend {
  public:
    platform::Result<std::vector<orvex_hardware::DevicePort>, std::string> detect_devices(
        const hardware::ConnectingPorts&) const override {
        return std::vector<orvex_hardware::DevicePort>{};
    }
    platform::Result<std::unique_ptr<hardware::Device>, orvex_hardware::ConnectionError> open(
        const orvex_hardware::DevicePort&) const override {
        std::abort();
    }
};

std::string command_name(FuzzedDataProvider& input) {
    const auto index = input.ConsumeIntegralInRange<std::size_t>(0, commands::kCommands.size());
    if (index == commands::kCommands.size()) {
        return input.ConsumeRandomLengthString(24);
    }
    const std::string name(commands::kCommands[index].signature.name);
    // Its refresh loop runs until stopped, so a call of it would never leave this process's loop;
    // its arguments are the same channel and id kinds that stop_task and the others decode.
    return name == "poll_available_ports" ? "stop_task" : name;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    const std::string command = command_name(input);
    const auto args = nlohmann::json::parse(input.ConsumeRemainingBytesAsString(), nullptr, false);
    if (args.is_discarded()) {
        return 0;
    }

    asio::io_context context(1);
    platform::runtime::BlockingPool blocking(1);
    auto page = std::make_shared<platform::testing::FakePage>();
    {
        auto app = platform::shell::AppHandle::create(page, context.get_executor(), blocking);
        app.mount_events(events::change_event_table());
        app.manage(std::make_shared<state::SharedAppState>(
            state::AppState{state::default_axes(), events::announce_through(app.emitter()),
                            std::nullopt, std::nullopt, 3}));
        auto hardware = hardware::testing::detached_hardware(std::make_shared<NoDevices>(),
                                                             blocking, context.get_executor());
        app.manage(hardware.state);
        app.manage(std::make_shared<tasks::Tasks>());

        platform::shell::Responder responder(page, 1, command);
        platform::shell::dispatch_invocation(
            &commands::dispatch_command,
            platform::shell::Invocation{command, args, std::move(responder), app});
        for (int turns = 0; turns < 1000 && page->settles().empty(); ++turns) {
            context.run_one_for(std::chrono::milliseconds(10));
            // What reached the hardware queue is taken off it, as the task would.
            while (std::holds_alternative<hardware::HardwareMessage>(
                hardware.receiver.try_receive())) {
            }
        }
        context.poll();
    }
    blocking.stop();
    if (page->settles().size() != 1) {
        std::abort();
    }
    return 0;
}
