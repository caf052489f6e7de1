#pragma once
// A scripted gunner that plays a mission as a person does, through the HUD only: it presses
// the turn, elevation, power and fire controls where they are on screen, and it sees what a
// player sees: the targets on the main view (their screen points and health bars), the ground
// under the target view's crosshair, and the flag where its last rocket struck. It turns onto
// the nearest target, sets the power until the target view sits on it, leads a target that
// moves by what it saw of its motion, and brackets the next shot from where the last one fell.
//
// Every press it makes is kept as an input script, so a game it played can be replayed by
// the executable (`salvo --scene rocketsScene1 --input SCRIPT`). As a newcomer it knows none of
// that craft: it aims where it sees a target and misses one shot in three.
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Handle.h"
#include "engine/core/Math.h"
#include "engine/input/Input.h"

namespace engine {
class Engine;
class SceneObject;
} // namespace engine

namespace gunner {

struct Result {
    bool won = false;
    bool lost = false;
    int shots = 0;         // presses of FIRE that launched
    int hits = 0;          // shots whose target's health bar fell
    double gameTime = 0;   // seconds of game time from the start to the end of the battle
    float armour = 0;      // the gun's health at the end
    float armourStart = 0; // and at the start
    int enemiesLeft = 0;
    float armourPercent() const { return armourStart > 0 ? 100 * armour / armourStart : 0; }
};

class Gunner {
public:
    // `frame` runs one frame of `dt` seconds with the given input.
    using Frame = std::function<void(engine::FrameInput)>;
    Gunner(engine::Engine& e, Frame frame, double dt);

    // Plays until the mission is won or lost, or `gameSeconds` of game time have passed.
    Result play(double gameSeconds);

    // What it pressed, as an input script (times in seconds of real run time).
    const std::string& script() const { return script_; }
    // Tells each shot on stderr.
    void setVerbose(bool v) { verbose_ = v; }
    // Engages only targets it has seen move (the patrols), watching for them first.
    void setMoversOnly(bool v) { moversOnly_ = v; }
    // Plays as a newcomer: aims at a target where it sees it (at the game's lead marker, when
    // one shows by it), never leads a mover by its own judgement nor waits for a patrol to be
    // under way, and throws every third shot 12 m long.
    void setNewcomer(bool v) { newcomer_ = v; }

private:
    struct Seen {
        engine::ObjectRef object;
        engine::Vec3 ground; // where the target stands, read off its screen point
        float health = 0;    // read off its bar: percent of its full health
    };
    struct Track {
        std::vector<std::pair<double, engine::Vec3>> points; // game time, ground
        std::vector<engine::Vec3> stops;                     // where it was seen standing after it had moved
        bool moved = false;
        float topSpeed = 0;
        double since = 0; // game time it was first seen
    };

    void step(engine::FrameInput in = {});
    void steps(int n);
    void look();
    std::vector<Seen> seen() const;
    std::optional<Seen> find(const engine::ObjectRef& o) const;

    engine::Vec2 pointOf(const std::string& path, float along = 0.5f) const;
    void tap(const std::string& path, float along = 0.5f);
    void hold(const std::string& path, int frames);
    void line(const std::string& text);

    engine::SceneObject* gun() const;
    engine::Vec3 crosshair() const;
    float headingError(engine::Vec3 p) const; // degrees, positive to the left
    engine::Vec3 velocity(const Track& t) const;
    engine::Vec3 intercept(const Seen& s, double flight);
    // Where the game's lead marker shows by a target seen moving, if it does.
    std::optional<engine::Vec3> leadShown(const Seen& s) const;
    double flightTime(float range) const;
    float power() const;
    bool cameraBusy() const;
    bool ready(const Track& t) const;
    bool over() const;

    // Aims at `target`; false when it could not (gone, or waiting for a mover).
    bool aim(const engine::ObjectRef& target, engine::Vec3& aimedAt);
    void fire(const engine::ObjectRef& target, engine::Vec3 aimedAt, Result& r);

    engine::Engine& e_;
    Frame frame_;
    double dt_;
    double realTime_ = 0;
    std::string script_;
    std::map<std::uint64_t, Track> tracks_; // by the target's slot
    // Brackets learnt from where rockets fell: metres along the line of fire, degrees of heading.
    float rangeBias_ = 0, headingBias_ = 0;
    float metresPerStep_ = 1.5f;
    double lastFlight_ = 0;
    float lastFlightRange_ = 0;
    bool verbose_ = false;
    bool moversOnly_ = false;
    bool newcomer_ = false;
    int fired_ = 0;           // shots launched so far
    bool deliberate_ = false; // the shot being aimed is meant to miss
};

} // namespace gunner
