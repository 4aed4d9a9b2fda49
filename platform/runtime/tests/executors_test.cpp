#include "platform/runtime/blocking_pool.hpp"
#include "platform/runtime/dedicated_thread.hpp"
#include "platform/runtime/sleep.hpp"
#include "platform/runtime/spawn.hpp"
#include "platform/runtime/stop_flag.hpp"
#include "platform/runtime/worker_pool.hpp"

#include <gtest/gtest.h>

TEST(Executors, Compiles) {}
