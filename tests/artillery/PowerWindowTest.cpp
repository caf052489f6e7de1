// The power slider's steps against the missions' targets: turned onto a target, the + and -
// buttons give several neighbouring steps whose rockets strike it, so the power alone can
// land the last metres, far and near.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "common/Fire.h"
#include "engine/core/Clock.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/physics/Physics.h"
#include "engine/ui/UiSlider.h"
#include "hud/AimArc.h"
#include "tests/support/MissionRig.h"

using namespace engine;

namespace {

class PowerWindow : public uitest::MissionRig {
public:
    // What a rocket launched now at slider value `value` strikes first, or null.
    SceneObject* struck(game::Fire& f, float value) {
        const float speed = value * f.Power * e.clock().fixedStep();
        game::AimArc::arc(f.FirePos->position(), f.FirePos->forward() * speed, -e.physics().gravity().y, -1,
                          200, points_);
        Vec3 from = f.FirePos->position();
        for (Vec3 to : points_) {
            RaycastHit hit;
            const Vec3 d = to - from;
            if (e.physics().raycast(from, d.normalized(), hit, d.length())) return hit.object().get();
            from = to;
        }
        return nullptr;
    }

private:
    std::vector<Vec3> points_;
};

} // namespace

TEST_F(PowerWindow, EveryTargetHasSeveralPowerStepsThatHitIt) {
    for (int mission = 1; mission <= 4; ++mission) {
        load("rocketsScene" + std::to_string(mission));
        game::Fire& f = *e.world().findWithTag("Controller")->getComponent<game::Fire>();
        Transform& gun = e.world().findWithTag("Player")->transform();
        const UiSlider& slider = *f.FirePower;
        for (SceneObject* target : e.world().findAllWithTag("Enemy")) {
            // Turned onto it, as the turn buttons turn the gun.
            auto off = [&] {
                const Vec3 to = target->transform().position() - f.FirePos->position(),
                           a = f.FirePos->forward();
                return std::atan2(a.z * to.x - a.x * to.z, a.x * to.x + a.z * to.z) * kRadToDeg;
            };
            for (int i = 0; i < 4 && std::fabs(off()) > 0.01f; ++i)
                gun.rotate(Vec3::up(), off(), Space::World);
            ASSERT_LT(std::fabs(off()), 0.05f);
            int best = 0, run = 0;
            for (float v = slider.minValue; v <= slider.maxValue + 1e-4f; v += 0.1f) {
                SceneObject* hit = struck(f, v);
                const bool on = hit && (hit == target || hit->transform().isChildOf(target->transform()));
                run = on ? run + 1 : 0;
                best = std::max(best, run);
            }
            const Vec3 p = target->transform().position();
            std::printf("mission %d %-16s at %5.1f m: %d steps\n", mission, target->name().c_str(),
                        std::hypot(p.x - gun.position().x, p.z - gun.position().z), best);
            EXPECT_GE(best, 3) << "mission " << mission << ", " << target->name() << " at (" << p.x << ", "
                               << p.z << ")";
        }
    }
}
