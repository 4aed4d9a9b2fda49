/*
 * Runs the shared device-stream fuzz for the Rilvane V3 family, its replies ending in a carriage
 * return, positions naming axes 0 to 7.
 */
#include "device_stream.hpp"
#include "orvex_hardware/devices/rilvane_v3.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace orvex_hardware::devices::rilvane_v3;
    return scalvue::fuzz::run_device_stream<RilvaneV3Device, RilvaneV3Settings>(
        data, size, orvex_hardware::devices::test::rilvane_v3_script(), "\r", 8);
}
