/*
 * Runs the shared device-stream fuzz for the Rilvane V4 family, its replies ending in a newline,
 * positions naming axes 0 to 7.
 */
#include "device_stream.hpp"
#include "orvex_hardware/devices/rilvane_v4.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace orvex_hardware::devices::rilvane_v4;
    return scalvue::fuzz::run_device_stream<RilvaneV4Device, RilvaneV4Settings>(
        data, size, orvex_hardware::devices::test::rilvane_v4_script(), "\n", 8);
}
