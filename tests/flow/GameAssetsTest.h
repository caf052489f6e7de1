#pragma once
// A fixture for tests over the small game scenes in tests/game-assets: a quiet log, a fresh
// memory store and the build list loaded; frames of 1/64 s, exact in binary.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/Engine.h"
#include "engine/prefs/Preferences.h"
#include "engine/scene/SceneManager.h"
#include "tests/support/GameAssetComponents.h"

class GameAssetsTest : public ::testing::Test {
public:
    void SetUp() override { ASSERT_EQ(e.scenes().loadBuildList(), ""); }

    static constexpr double dt = 1.0 / 64;
    std::unique_ptr<engine::Engine> eOwner = overGameAssets();
    engine::Engine& e = *eOwner;
};
