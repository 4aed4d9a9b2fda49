/*
 * Runs one port poll as a coroutine. It registers its refresh channel's id with the task registry
 * and sends the cached port list. It then scans, sends the scan's list or error text, sleeps and
 * checks the stop flag, in that order, until a stop arrives or a send fails. Only a poll that ends
 * because a send failed releases its registry entry; stopped polls return without touching the
 * registry.
 */
#include "tasks/port_poll.hpp"

#include "platform/runtime/sleep.hpp"
#include "state/json_forms.hpp"

#include <fmt/core.h>

namespace scalvue::tasks {

asio::awaitable<void> run_port_poll(Tasks& tasks, hardware::SharedHardwareState& hardware,
                                    platform::shell::MessageChannel on_refresh,
                                    platform::shell::MessageChannel on_error,
                                    platform::log::Span span,
                                    std::chrono::steady_clock::duration period) {
    const std::uint32_t id = on_refresh.id();
    const auto stop_flag = co_await tasks.register_task(id);
    // A stop recorded before registration hands back a flag that is already set; the poll then
    // sends nothing and scans nothing.
    if (stop_flag.stop_requested()) {
        // Stopped before it could register: the page has already let go of this poll.
        co_return;
    }
    const auto cached = co_await hardware::available_device_ports(hardware);
    // The cached list goes out before any scan, so the page sees something at once; a failed send
    // here means no scan is ever made.
    bool page_alive = on_refresh.send(state::device_ports_to_json(cached)).has_value();
    while (page_alive) {
        span.info("Querying device ports");
        auto ports = co_await hardware::query_available_device_ports(hardware, &span);
        if (ports) {
            span.info(fmt::format("Found {} device ports", ports->size()));
            page_alive = on_refresh.send(state::device_ports_to_json(*ports)).has_value();
        } else {
            span.warn("Error querying ports: " + ports.error());
            // A failed scan sends its error text as a JSON string on the separate error channel,
            // and the poll carries on.
            page_alive = on_error.send(nlohmann::ordered_json(ports.error())).has_value();
        }
        if (!page_alive) {
            // Leaving before the sleep lets a poll whose page is gone end without waiting a whole
            // period.
            break;
        }
        co_await platform::runtime::sleep_for(period);
        // The stop is read only after the sleep, so a stop that arrives during a scan still lets
        // that scan's message go out, followed by one full period.
        if (stop_flag.stop_requested()) {
            co_return;
        }
    }
    // Nobody is left to stop this poll; left in the registry, its entry would only linger.
    co_await tasks.release(id, stop_flag);
}

}  // namespace scalvue::tasks
