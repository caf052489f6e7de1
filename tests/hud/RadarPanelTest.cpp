// The radar hides the HUD; its panel shows the way back: a close control that works in every
// mode, and the first time a line that says a tap returns to the gun.
#include <gtest/gtest.h>

#include "common/Fire.h"
#include "tests/support/MissionRig.h"

namespace {

class RadarPanel : public uitest::MissionRig {
public:
    void SetUp() override {
        MissionRig::SetUp();
        ASSERT_NO_FATAL_FAILURE(load("rocketsScene1"));
        station = at("Controller")->getComponent<game::Fire>();
    }
    game::Fire* station = nullptr;
};

TEST_F(RadarPanel, TheCloseControlLeadsBackAndTheHintShowsOnce) {
    struct Case {
        const char* what;
        bool automatic; // the station's automatic mode: taps on the view do not close the radar
        bool hint;
    } cases[] = {{"first time", false, true}, {"again", false, false}, {"automatic mode", true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        station->aifire = c.automatic;
        tap("HUD/RadarButton");
        ASSERT_TRUE(station->RadarState);
        EXPECT_FALSE(active("HUD"));
        EXPECT_TRUE(active("RadarHelp/Panel/Close"));
        EXPECT_EQ(active("RadarHelp/Panel/Hint"), c.hint);
        tap("RadarHelp/Panel/Close");
        EXPECT_FALSE(station->RadarState);
        EXPECT_TRUE(active("HUD/FireButton"));
        EXPECT_FALSE(active("RadarHelp/Panel"));
    }
    EXPECT_EQ(e.prefs().getInt("radarHintSeen", 0), 1);
}

} // namespace
