#pragma once
// An agent on the navigation mesh: it drives its object's position along the mesh surface to
// its destination, and turns the object (about the world's up axis) to face where it goes.
// It moves in frame ticks of game time, so it stands still while the game is frozen.
//
// A destination that cannot be reached sends it to the nearest point that can. The first
// frame tick places it on the mesh where it stands; moving its object by hand puts it there.
#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

class NavigationWorld;

class NavAgent : public Component {
public:
    float speed = 3.5f;       // the most, in units per second
    float angularSpeed = 120; // turning, degrees per second
    float acceleration = 8;   // also the braking
    float radius = 0.5f;
    float height = 2;
    float stoppingDistance = 0; // it halts this far along its path short of the destination

    // Heads for `target`. Giving the same point again changes nothing.
    void setDestination(Vec3 target);
    // Brakes and stays (isStopped), keeping the destination; resume() heads for it again.
    void stop();
    void resume();
    bool isStopped() const { return stopped_; }
    bool hasDestination() const { return hasDestination_; }
    Vec3 destination() const { return destination_; }
    // Along the path to the destination; 0 with no path.
    float remainingDistance() const;
    // There is a destination and a way to it (or to the nearest point that can be reached).
    bool hasPath() const;
    Vec3 velocity() const { return velocity_; }

    void onEnable() override;
    void onDisable() override;
    void onFrame() override;

    // --- Navigation side -------------------------------------------------------------
    // Changes whenever the destination does.
    std::uint32_t destinationVersion() const { return destinationVersion_; }
    // Puts the object at `position` and turns it towards `velocity` at angularSpeed.
    void applyMotion(Vec3 position, Vec3 velocity, float dt);
    void setVelocity(Vec3 v) { velocity_ = v; }
    // A navigation world's own index for the agent.
    int navSlot = -1;

private:
    NavigationWorld* joined();

    Vec3 destination_;
    Vec3 velocity_;
    bool hasDestination_ = false;
    bool stopped_ = false;
    std::uint32_t destinationVersion_ = 0;
    NavigationWorld* nav_ = nullptr; // the world it is registered with
    std::uint64_t navSerial_ = 0;
};

} // namespace engine
