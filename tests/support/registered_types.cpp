// Every test here runs with the game's component kinds and script vocabulary registered, as
// the game and ordtool register them at start.
#include <gtest/gtest.h>

#include "game/register_types.h"

namespace {

class RegisteredTypes : public testing::Environment {
public:
    void SetUp() override { Puzzle::RegisterGameTypes(); }
};

[[maybe_unused]] testing::Environment* const kRegistered =
    testing::AddGlobalTestEnvironment(new RegisteredTypes);

}  // namespace
