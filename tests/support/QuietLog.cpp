// Log lines go to the tests' own sinks, not to the terminal, for the whole test run: a failure
// reads as the test's message, not after pages of scene warnings the test provoked on purpose.
#include <gtest/gtest.h>

#include "engine/core/Log.h"

namespace {

class QuietLog : public ::testing::Environment {
public:
    void SetUp() override { engine::log::setStderr(false); }
    void TearDown() override { engine::log::setStderr(true); }
};

const auto* const quietLog = ::testing::AddGlobalTestEnvironment(new QuietLog);

} // namespace
