#include "engine/render/ParticleEmitter.h"
#include "engine/core/DeterministicMath.h"
#include "engine/render/GraphicsSettings.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

#include "engine/core/Clock.h"
#include "engine/core/ComponentType.h"
#include "engine/core/Engine.h"
#include "engine/core/KeptBlocks.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"

namespace engine {

void ParticleEmitter::onEnable() {
    if (!seeded_) {
        const ObjectId id = object().id();
        random_.reseed(seed != 0 ? std::uint64_t(seed)
                                 : (std::uint64_t(id.index) << 32 | id.generation) + 0x9e37u);
        seeded_ = true;
    }
    if (emitting) play();
}

ParticleEmitter::~ParticleEmitter() {
    blocks::give(store_);
}

void ParticleEmitter::reserveStorage(ParticleEmitter* previous) {
    if (previous) {
        std::swap(store_, previous->store_);
        starts_ = std::exchange(previous->starts_, nullptr);
        capacity_ = std::exchange(previous->capacity_, 0);
    }
    count_ = 0;
    restartHistory();
    reserveFor(maxParticles);
}

void ParticleEmitter::play() {
    active_ = true;
    // Forgets the last origin, so the next step does not lay a line of particles from where the
    // emitter used to be.
    hasLast_ = false;
    elapsed_ = 0;
    pending_ = 0;
    emit(burst);
}

void ParticleEmitter::stop() {
    active_ = false;
}

void ParticleEmitter::emit(int count) {
    const Vec3 here = transform().position();
    emitAlong(count, here, here, 0);
}

void ParticleEmitter::emitAlong(int count, Vec3 from, Vec3 to, float dt) {
    if (count <= 0) return;
    const float share = engine().graphics().particles;
    if (!(share >= 1)) {
        shareCarry_ += float(count) * (std::isfinite(share) ? clamp01(share) : 0.0f);
        count = int(shareCarry_);
        shareCarry_ -= float(count);
        if (count <= 0) return;
    }
    const Transform& t = transform();
    const Quat rot = t.rotation();
    const Vec3 axis = (rot * direction).normalized();
    // A frame around the axis, to turn the cone's random offsets into world directions.
    const Vec3 side = std::fabs(axis.y) < 0.99f ? cross(axis, Vec3::up()).normalized() : Vec3::right();
    const Vec3 other = cross(axis, side);
    const float cosMax = engine::dmath::cos(std::clamp(spread, 0.0f, 180.0f) * kDegToRad);
    reserveFor(std::min(count_ + count, std::max(count_, maxParticles)));
    for (int i = 0; i < count && count_ < maxParticles; ++i) {
        const float cz = lerp(1.0f, cosMax, random_.value());
        const float sz = std::sqrt(std::max(0.0f, 1 - cz * cz));
        const float phi = random_.range(0.0f, 2 * kPi);
        const Vec3 dir =
            axis * cz + side * (sz * engine::dmath::cos(phi)) + other * (sz * engine::dmath::sin(phi));
        const float along = float(i + 1) / float(count);
        Particle p;
        p.velocity = dir * (speed * (1 + speedVariation * random_.range(-1.0f, 1.0f)));
        p.age = (1 - along) * dt;
        p.position = lerp(from, to, along) + p.velocity * p.age;
        p.life = std::max(0.05f, lifetime * (1 + lifetimeVariation * random_.range(-1.0f, 1.0f)));
        p.size = 1 + sizeVariation * random_.range(-1.0f, 1.0f);
        p.spin = random_.range(0.0f, 2 * kPi);
        add(p);
    }
    padLastFour();
}

void ParticleEmitter::reserveFor(int n) {
    if (n <= capacity_) return;
    // Grown in steps that double, to whole fours; the columns move to their new places.
    const int cap = std::max({16, capacity_ * 2, (n + 3) & ~3});
    const std::size_t floats = std::size_t(cap) * Columns;
    static_assert(alignof(Start) <= 16,
                  "the starts follow the columns, whose length is a multiple of 16 bytes");
    auto* grown =
        static_cast<float*>(blocks::takeApart(floats * sizeof(float) + std::size_t(cap) * sizeof(Start)));
    std::fill_n(grown, floats, 0.0f);
    auto* starts = reinterpret_cast<Start*>(grown + floats);
    for (int c = 0; c < Columns; ++c)
        std::copy_n(column(Column(c)), count_, grown + std::size_t(c) * std::size_t(cap));
    std::uninitialized_copy_n(starts_, count_, starts);
    std::uninitialized_default_construct_n(starts + count_, cap - count_);
    blocks::give(store_);
    store_ = grown;
    starts_ = starts;
    capacity_ = cap;
}

void ParticleEmitter::add(const Particle& p) {
    reserveFor(count_ + 1);
    const int i = count_++;
    // The start that the shared history carries to this position and velocity now.
    const Vec3 w = (p.velocity - gained_) / kept_;
    const Vec3 q = p.position - w * keptPath_ - gainedPath_;
    column(Age)[i] = p.age;
    column(Life)[i] = p.life;
    starts_[std::size_t(i)] = {q, w, p.size, p.spin};
}

void ParticleEmitter::padLastFour() {
    // The other quantities of a spare lane may hold anything finite: nothing reads them.
    for (int i = count_; i % 4 != 0 && i < capacity_; ++i) column(Life)[i] = INFINITY;
}

ParticleEmitter::Particle ParticleEmitter::particle(int i) const {
    const Start& s = starts_[std::size_t(i)];
    Particle p;
    p.position = positionOf(i);
    p.velocity = s.w * kept_ + gained_;
    p.age = column(Age)[i];
    p.life = column(Life)[i];
    p.size = s.size;
    p.spin = s.spin;
    return p;
}

void ParticleEmitter::removeDead(int dead) {
    // The last particle takes a dead one's place: a few moves a frame rather than a shift of
    // every younger one. Order among particles means nothing; the renderer sorts them by depth.
    float* age = column(Age);
    float* life = column(Life);
    for (int i = 0; i < count_ && dead > 0;) {
        if (age[i] < life[i]) {
            ++i;
            continue;
        }
        const int last = --count_;
        --dead;
        age[i] = age[last];
        life[i] = life[last];
        starts_[std::size_t(i)] = starts_[std::size_t(last)];
    }
    padLastFour();
}

void ParticleEmitter::restartHistory() {
    for (int i = 0; i < count_; ++i) {
        Start& s = starts_[std::size_t(i)];
        s.q = s.q + s.w * keptPath_ + gainedPath_;
        s.w = s.w * kept_ + gained_;
    }
    kept_ = 1;
    keptPath_ = 0;
    gained_ = gainedPath_ = Vec3{};
    historyFrames_ = 0;
}

namespace {
// Ages particles by dt in whole fours (the compiler makes each four one vector operation), in
// the same arithmetic as one at a time. Returns how many have reached their life.
int ageAll(float* __restrict age, const float* __restrict life, int n, float dt) {
    int dying = 0;
    for (int i = 0; i < n; i += 4)
        for (int k = i; k < i + 4; ++k) {
            age[k] += dt;
            dying += age[k] >= life[k];
        }
    return dying;
}
} // namespace

void ParticleEmitter::simulate(float dt) {
    if (dt <= 0) return;
    // The step each particle took alone: velocity (v + a·dt)·keep, then position + velocity·dt.
    const float keep = std::max(0.0f, 1 - drag * dt);
    kept_ *= keep;
    gained_ = (gained_ + acceleration * dt) * keep;
    keptPath_ += kept_ * dt;
    gainedPath_ += gained_ * dt;
    const int dying = ageAll(column(Age), column(Life), count_, dt);
    if (dying > 0) removeDead(dying);
    if (++historyFrames_ >= kRestart || kept_ < 1.0f / 16 || count_ == 0) restartHistory();
    const Vec3 here = transform().position();
    const Vec3 from = hasLast_ ? lastOrigin_ : here;
    lastOrigin_ = here;
    hasLast_ = true;
    if (active_) {
        // Only the part of the frame within the duration emits.
        const float span = duration > 0 ? std::min(dt, std::max(0.0f, duration - elapsed_)) : dt;
        elapsed_ += dt;
        if (rate > 0 && span > 0) {
            pending_ += rate * span;
            const int n = int(pending_);
            pending_ -= float(n);
            emitAlong(n, from, here, dt);
        }
        if (duration > 0 && elapsed_ >= duration) {
            if (loop)
                play();
            else
                active_ = false;
        }
    }
}

void ParticleEmitter::onFrame() {
    // Stopped with nothing left: nothing moves, and a later play() starts afresh.
    if (active_ || count_ > 0) simulate(clock().delta());
    if (destroyWhenDone && done() && !object().destroyPending()) world().destroy(object());
}

Vec3 ParticleEmitter::colorOf(const Particle& p) const {
    return lerp(startColor, endColor, clamp01(p.age / p.life));
}
float ParticleEmitter::alphaOf(const Particle& p) const {
    return lerp(startAlpha, endAlpha, clamp01(p.age / p.life));
}
float ParticleEmitter::sizeOf(const Particle& p) const {
    return lerp(startSize, endSize, clamp01(p.age / p.life)) * p.size;
}

ENGINE_COMPONENT(ParticleEmitter) {
    t.about("billboard particles: fire, smoke, explosions, rocket trails");
    ENGINE_FIELD(emitting).about("emits from the start; off: waits for play");
    ENGINE_FIELD(rate).atLeast(0).unit("per second").about("particles a second while it emits");
    ENGINE_FIELD(burst).atLeast(0).about("particles all at once when it starts");
    ENGINE_FIELD(duration).atLeast(0).unit("s").about("how long it emits; 0 until stopped");
    ENGINE_FIELD(loop).about("starts over, burst included, when its duration ends");
    ENGINE_FIELD(lifetime).atLeast(0).unit("s").about("how long each particle lives");
    ENGINE_FIELD(lifetimeVariation)
        .range(0, 1)
        .about("share of the lifetime a particle may live more or less");
    ENGINE_FIELD(speed).about("how fast particles leave, in world units per second");
    ENGINE_FIELD(speedVariation).range(0, 1).about("share of the speed a particle may go faster or slower");
    ENGINE_FIELD(direction).about("where particles head, in the object's frame");
    ENGINE_FIELD(spread).range(0, 180).unit("degrees").about(
        "half-angle of the cone they leave in; 180 all around");
    ENGINE_FIELD(acceleration)
        .about("pull on every particle in world units per second squared (smoke rises, sparks fall)");
    ENGINE_FIELD(drag).atLeast(0).about("share of a particle's speed lost per second");
    ENGINE_FIELD(startSize).about("size of a particle when born, in world units");
    ENGINE_FIELD(endSize).about("size of a particle when it dies, in world units");
    ENGINE_FIELD(sizeVariation).about("share of the size a particle may be larger or smaller");
    ENGINE_FIELD(startColor).about("colour of a particle when born");
    ENGINE_FIELD(endColor).about("colour of a particle when it dies");
    ENGINE_FIELD(startAlpha).range(0, 1).about("opacity of a particle when born");
    ENGINE_FIELD(endAlpha).range(0, 1).about("opacity of a particle when it dies");
    ENGINE_FIELD(additive).about("glows (fire, sparks) rather than covers (smoke)");
    ENGINE_FIELD(texture).about("image of each particle; none: a soft round puff");
    ENGINE_FIELD(maxParticles).atLeast(0).about("most particles alive at once");
    ENGINE_FIELD(destroyWhenDone)
        .about("removes its object once it has stopped and its last particle is gone");
    ENGINE_FIELD(seed).about("its own random stream; 0 takes one from the object");
    t.op("play", &ParticleEmitter::play);
    t.op("stop", &ParticleEmitter::stop);
    t.op("emit", &ParticleEmitter::emit);
}

} // namespace engine
