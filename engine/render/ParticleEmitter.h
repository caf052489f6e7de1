#pragma once
// Billboard particles: fire, smoke, explosions, rocket trails. Simulated here in game time
// (slow motion slows them, a pause stops them) and drawn by the renderer as camera-facing
// quads. Each emitter has its own random stream, so particles never disturb the game's.
//
// On enable it emits `burst` particles at once, then `rate` a second for `duration` seconds
// (0: until stopped), again and again when it loops. Particles leave along `direction` (local) within a cone
// of `spread` degrees, in world space so a moving emitter leaves a trail behind it.
//
// The device's graphics settings thin every emission to their particle share (the rest of a
// fraction carries over, so a low rate still emits now and then).
#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/DataTypes.h"
#include "engine/core/Math.h"
#include "engine/core/Random.h"

namespace engine {

class ParticleEmitter : public Component {
public:
    // One particle as a value; the emitter keeps its parts apart (see its storage below).
    struct Particle {
        Vec3 position, velocity;
        float age = 0, life = 1, size = 1, spin = 0;
    };

    bool emitting = true;
    float rate = 20;
    int burst = 0;
    float duration = 0;
    bool loop = false; // with a duration: starts over (burst included) when it ends
    float lifetime = 1.5f;
    float lifetimeVariation = 0.3f; // fraction of lifetime, either way
    float speed = 2;
    float speedVariation = 0.5f; // fraction of speed, either way
    Vec3 direction = Vec3::up();
    float spread = 25; // cone half-angle in degrees; 180 all around
    Vec3 acceleration; // world units per second squared (smoke rises, sparks fall)
    float drag = 0.5f; // share of velocity lost per second
    float startSize = 0.5f;
    float endSize = 1.5f;
    float sizeVariation = 0.3f;
    Vec3 startColor = Vec3::one();
    Vec3 endColor = Vec3::one();
    float startAlpha = 1;
    float endAlpha = 0;
    bool additive = false; // glows (fire, sparks) rather than covers (smoke)
    TextureRef texture;    // none: a soft round puff
    int maxParticles = 400;
    bool destroyWhenDone = false; // removes its object once it has stopped and every particle is gone
    int seed = 0;                 // 0: from the object's id

    ParticleEmitter() = default;
    ~ParticleEmitter() override;

    void onEnable() override;
    void onFrame() override;

    void play();
    void stop();
    // Emits at the emitter's place now.
    void emit(int count);
    // Advances the simulation by `dt` seconds (the frame tick calls it with the frame's delta).
    void simulate(float dt);
    // Room for every particle it may hold, made when it is built: none is added in play.
    void reserveStorage(ParticleEmitter* previous);

    // The live particles, in no order (a new one comes last).
    int count() const { return count_; }
    Particle particle(int i) const;
    Vec3 positionOf(int i) const {
        const Start& s = starts_[std::size_t(i)];
        return s.q + s.w * keptPath_ + gainedPath_;
    }
    bool done() const { return !active_ && count_ == 0; }
    // The look of a particle at its age: colour and alpha, and its size.
    Vec3 colorOf(const Particle& p) const;
    float alphaOf(const Particle& p) const;
    float sizeOf(const Particle& p) const;

private:
    // Spreads `count` particles along the way the emitter moved during the last `dt` seconds,
    // each as old as it would be had it left at its moment: a fast emitter leaves a line.
    void emitAlong(int count, Vec3 from, Vec3 to, float dt);

    // Every particle of an emitter moves under the same drag and acceleration, so its motion is
    // its own start and one history shared by all: velocity = w·kept + gained, position =
    // q + w·keptPath + gainedPath, where the emitter advances the four shared values once a frame
    // (kept: the share of velocity left; gained: the velocity the acceleration has given; the
    // paths: how far each has carried). A frame touches only the particles' ages, a quarter of
    // what moving each one costs, and the memory a thousand trails need no longer grows with it.
    // Every kRestart frames, or once little velocity is left (q and w would grow apart from the
    // position), each particle's position and velocity become its start and the history begins again.
    static constexpr int kRestart = 128;
    void restartHistory();

    // A frame's ageing is a straight loop over two columns (ages, lives) that the compiler turns
    // into vector instructions, four particles at a time. Each column holds capacity_ floats; the
    // lanes from count_ to the next multiple of four have an endless life, so the loop runs over
    // whole fours and never counts them among the dead. The rest of a particle, read only when it
    // is born, dies, is drawn or its history restarts, is one record in starts_: a dead one's
    // place taken by the last costs a few cache lines, not one a quantity.
    enum Column { Age, Life, Columns };
    struct Start {
        Vec3 q, w; // its motion: position q + w·keptPath + gainedPath
        float size = 1, spin = 0;
    };
    const float* column(Column c) const { return store_ + std::size_t(c) * std::size_t(capacity_); }
    float* column(Column c) { return store_ + std::size_t(c) * std::size_t(capacity_); }
    void add(const Particle& p);
    void reserveFor(int n);
    void padLastFour();
    void removeDead(int dead);

    // The columns, then the starts, in one block kept apart from the objects (KeptBlocks'
    // takeApart): between a rocket's parts, a trail's 12 KB put each rocket on pages of its own,
    // and every pass of a frame over ten thousand of them missed on each.
    float* store_ = nullptr;
    Start* starts_ = nullptr;
    int count_ = 0, capacity_ = 0;
    Vec3 lastOrigin_;
    bool hasLast_ = false;
    Random random_;
    bool seeded_ = false;
    bool active_ = false;
    float elapsed_ = 0, pending_ = 0;
    float shareCarry_ = 0;
    float kept_ = 1, keptPath_ = 0;
    Vec3 gained_, gainedPath_;
    int historyFrames_ = 0;
};

} // namespace engine
