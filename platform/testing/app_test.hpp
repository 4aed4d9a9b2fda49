#pragma once

// The running app as a GoogleTest fixture: a test's fixture derives from AppTest and finds the
// app, its page and its pools as members.

#include "platform/testing/running_app.hpp"

#include <gtest/gtest.h>

namespace platform::testing {

class AppTest : public ::testing::Test, public RunningApp {
  protected:
    using RunningApp::RunningApp;
};

}  // namespace platform::testing
