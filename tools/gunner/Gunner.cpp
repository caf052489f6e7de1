#include "tools/gunner/Gunner.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "common/Fire.h"
#include "common/TargetBunker.h"
#include "engine/core/Clock.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/input/InputScript.h"
#include "engine/render/Camera.h"
#include "engine/ui/UiSlider.h"
#include "engine/ui/UiSystem.h"
#include "flow/Pause.h"
#include "hud/HealthBar.h"
#include "hud/LastShot.h"
#include "hud/LeadAid.h"
#include "packs/weapons/ScreenRay.h"
#include "tests/support/Touch.h"

using engine::Vec2;
using engine::Vec3;

namespace gunner {

namespace {

constexpr const char* kLeft = "HUD/Simple/TurnLeft";
constexpr const char* kRight = "HUD/Simple/TurnRight";
constexpr const char* kRaise = "HUD/Simple/Raise";
constexpr const char* kLower = "HUD/Simple/Lower";
constexpr const char* kPlus = "HUD/Power/Plus";
constexpr const char* kMinus = "HUD/Power/Minus";
constexpr const char* kSlider = "HUD/Power/Slider";
constexpr const char* kFire = "HUD/FireButton";

float flat(Vec3 a, Vec3 b) {
    return std::hypot(a.x - b.x, a.z - b.z);
}

std::uint64_t keyOf(const engine::ObjectRef& o) {
    return (std::uint64_t(o.id().index) << 32) | o.id().generation;
}

// A bar's fill is the share of the target's health left, in percent.
float healthOfBar(const game::HealthBar& bar) {
    return bar.BarWidth > 0 ? 100 * bar.HealthWidth / bar.BarWidth : 0;
}

} // namespace

Gunner::Gunner(engine::Engine& e, Frame frame, double dt) : e_(e), frame_(std::move(frame)), dt_(dt) {}

// --- Hands ---------------------------------------------------------------------------------

void Gunner::step(engine::FrameInput in) {
    frame_(std::move(in));
    realTime_ += dt_;
    look();
}

void Gunner::steps(int n) {
    for (int i = 0; i < n && !over(); ++i) step();
}

void Gunner::line(const std::string& text) {
    script_ += engine::formatScriptNumber(realTime_) + " " + text + "\n";
}

Vec2 Gunner::pointOf(const std::string& path, float along) const {
    return touch::pointOf(e_, path, along).value_or(Vec2{});
}

void Gunner::tap(const std::string& path, float along) {
    const Vec2 p = pointOf(path, along);
    if (along == 0.5f) {
        line("click " + engine::quoteScriptPath(path));
    } else {
        line("tap " + engine::formatScriptNumber(p.x) + " " + engine::formatScriptNumber(p.y));
    }
    touch::tapAt(p, [this](engine::FrameInput in) { step(std::move(in)); });
}

void Gunner::hold(const std::string& path, int frames) {
    const Vec2 p = pointOf(path);
    line("hold " + engine::quoteScriptPath(path) + " " + engine::formatScriptNumber(frames * dt_));
    touch::holdAt(p, frames, [this](engine::FrameInput in) { step(std::move(in)); });
}

// --- Eyes ----------------------------------------------------------------------------------

engine::SceneObject* Gunner::gun() const {
    return e_.world().findWithTag("Player");
}

bool Gunner::cameraBusy() const {
    engine::SceneObject* c = e_.world().findWithTag("Controller");
    auto* f = c ? c->getComponent<game::Fire>() : nullptr;
    return (f && f->ActionCam && f->ActionCam->activeInHierarchy()) || e_.clock().scale() != 1;
}

bool Gunner::over() const {
    return game::Pause::statics(e_).Gameover || game::Pause::statics(e_).MissionComplete ||
           e_.world().findWithTag("Enemy") == nullptr;
}

// The targets with health bars on the main view: where each stands is read off its screen
// point, as a person judges a thing standing on flat ground; its health off its bar.
std::vector<Gunner::Seen> Gunner::seen() const {
    std::vector<Seen> out;
    engine::Camera* cam = engine::Camera::main(e_.world());
    if (!cam || cameraBusy()) return out;
    const Vec2 screen = e_.screenSize();
    std::vector<game::HealthBar*> bars;
    e_.world().findComponents(bars);
    for (game::HealthBar* bar : bars) {
        engine::SceneObject& o = bar->object();
        if (!o.activeInHierarchy() || !bar->enabled() || !o.hasTag("Enemy")) continue;
        // Where the target shows in the frame as drawn (the bar's own point may be a frame old
        // while the view turns or shakes).
        const Vec3 root = o.transform().root().position() + Vec3{0, 0.1f, 0};
        const Vec3 drawn = cam->worldToScreenPoint(root);
        if (drawn.z <= 0) continue; // behind the camera
        const Vec2 p{drawn.x, drawn.y};
        if (p.x < 0 || p.x > screen.x || p.y < 0 || p.y > screen.y) continue;
        const packs::Ray ray = packs::screenPointToRay(*cam, {p.x, screen.y - p.y}, screen);
        if (std::fabs(ray.direction.y) < 1e-5f) continue;
        const float t = (root.y - ray.origin.y) / ray.direction.y;
        if (t <= 0) continue;
        out.push_back({o.ref(), ray.origin + ray.direction * t, healthOfBar(*bar)});
    }
    return out;
}

std::optional<Gunner::Seen> Gunner::find(const engine::ObjectRef& o) const {
    for (const Seen& s : seen())
        if (s.object == o) return s;
    return std::nullopt;
}

void Gunner::look() {
    const double now = e_.clock().now();
    for (const Seen& s : seen()) {
        Track& t = tracks_[keyOf(s.object)];
        if (t.points.empty() && t.since == 0) t.since = now;
        if (!t.points.empty() && now - t.points.back().first < 0.05) continue;
        t.points.push_back({now, s.ground});
        // Two seconds of sight are enough to judge a motion.
        while (t.points.size() > 2 && now - t.points.front().first > 2.0) t.points.erase(t.points.begin());
        const float speed = velocity(t).length();
        if (speed > 0.6f) t.moved = true;
        t.topSpeed = std::max(t.topSpeed, speed);
        if (t.moved && speed < 0.15f && t.points.size() > 4) {
            const bool known =
                std::any_of(t.stops.begin(), t.stops.end(), [&](Vec3 p) { return flat(p, s.ground) < 3; });
            if (!known) t.stops.push_back(s.ground);
        }
    }
}

// Metres a second over the last half second seen.
Vec3 Gunner::velocity(const Track& t) const {
    if (t.points.size() < 2) return {};
    const auto& last = t.points.back();
    auto first = t.points.begin();
    while (first + 1 != t.points.end() && last.first - first->first > 0.5) ++first;
    const double span = last.first - first->first;
    if (span < 0.2) return {};
    Vec3 v = (last.second - first->second) * float(1 / span);
    v.y = 0;
    return v;
}

Vec3 Gunner::crosshair() const {
    engine::SceneObject* c = e_.world().findWithTag("Controller");
    auto* f = c ? c->getComponent<game::Fire>() : nullptr;
    return f ? f->RayHitPoint : Vec3{};
}

float Gunner::power() const {
    engine::SceneObject* s = e_.world().findByPath(kSlider);
    auto* slider = s ? s->getComponent<engine::UiSlider>() : nullptr;
    return slider ? slider->normalizedValue() : 0;
}

float Gunner::headingError(Vec3 p) const {
    engine::Camera* cam = engine::Camera::main(e_.world());
    engine::SceneObject* g = gun();
    if (!cam || !g) return 0;
    const Vec3 f = cam->transform().forward(), d = p - g->transform().position();
    return std::atan2(f.x * d.z - f.z * d.x, f.x * d.x + f.z * d.z) * engine::kRadToDeg;
}

// A person's sense of how long a rocket flies: what the last one took, scaled to the range
// (flight time grows with the square root of the range).
double Gunner::flightTime(float range) const {
    if (lastFlight_ > 0 && lastFlightRange_ > 1)
        return lastFlight_ * std::sqrt(std::max(range, 1.0f) / lastFlightRange_);
    return std::sqrt(2 * std::max(range, 1.0f) * 0.84 / 9.81);
}

// Where to put the crosshair for `s`: where it stands, or for a mover, where it will be when
// the rocket comes down; a patrol that is about to reach a place it stopped at stops there.
Vec3 Gunner::intercept(const Seen& s, double flight) {
    const Track& t = tracks_[keyOf(s.object)];
    const Vec3 v = velocity(t);
    const float speed = v.length();
    if (speed < 0.3f) return s.ground;
    Vec3 p = s.ground + v * float(flight);
    for (Vec3 stop : t.stops) {
        const Vec3 to = stop - s.ground;
        const float along = (to.x * v.x + to.z * v.z) / speed;
        const float across = std::fabs(to.x * v.z - to.z * v.x) / speed;
        if (along > 0 && across < 3 && along < speed * float(flight)) p = stop;
    }
    return p;
}

std::optional<Vec3> Gunner::leadShown(const Seen& s) const {
    auto* aid = e_.world().findComponent<game::LeadAid>();
    engine::SceneObject* m = aid ? aid->marker() : nullptr;
    if (!m || !m->activeInHierarchy()) return std::nullopt;
    const Vec3 at = m->transform().position();
    // The marker stands ahead of the patrol it leads, no farther than its pace over a flight.
    if (flat(at, s.ground) > 20) return std::nullopt;
    return at;
}

// --- Aiming --------------------------------------------------------------------------------

// A target that stands still can be shot at any time. A patrol is shot at once its beat has
// been watched (both ends seen), and only while it is under way at its pace: a patrol that
// stands at one end of its beat moves off again before a rocket comes down.
bool Gunner::ready(const Track& t) const {
    if (!t.moved || newcomer_) return true;
    const bool beatKnown = t.stops.size() >= 2 || e_.clock().now() - t.since > 20;
    return beatKnown && velocity(t).length() > 0.75f * t.topSpeed;
}

bool Gunner::aim(const engine::ObjectRef& target, Vec3& aimedAt) {
    float lastErr = 0;
    bool fine = false;
    for (int round = 0; round < 400 && !over(); ++round) {
        std::optional<Seen> s = find(target);
        if (!s) return false;
        if (!ready(tracks_[keyOf(target)])) return false;
        const Vec3 me = gun()->transform().position();
        Vec3 p = s->ground;
        if (!newcomer_) {
            p = intercept(*s, flightTime(flat(me, s->ground)));
        } else if (tracks_[keyOf(target)].moved) {
            if (std::optional<Vec3> lead = leadShown(*s)) p = *lead;
        }
        // The bracket: along the line of fire, then across it.
        Vec3 dir = p - me;
        dir.y = 0;
        const float r = dir.length();
        if (r < 1) return false;
        dir = dir * (1 / r);
        p = p + dir * (rangeBias_ + (deliberate_ ? 12.0f : 0.0f));
        const float turn = headingError(p) + headingBias_;
        if (std::fabs(turn) > 0.15f) {
            // 0.2 degrees in the first frame of a press and 0.25 after it (a person learns the pace).
            const int n = std::clamp(int(std::lround((std::fabs(turn) - 0.2f) / 0.25f)) + 1, 1, 400);
            hold(turn > 0 ? kLeft : kRight, n);
            fine = false;
            continue;
        }
        const float err = flat(me, p) - flat(me, crosshair()); // > 0: the view falls short
        const float window = std::max(0.5f * metresPerStep_, 0.6f);
        if (std::fabs(err) > std::max(8.0f, 4 * metresPerStep_)) {
            // Far off: slide the power along, a range growing with the square of the speed.
            const float now = power();
            engine::SceneObject* so = e_.world().findByPath(kSlider);
            auto* slider = so->getComponent<engine::UiSlider>();
            const float value = slider->value();
            const float rc = std::max(flat(me, crosshair()), 1.0f);
            const float want = value * std::sqrt(std::max(flat(me, p), 1.0f) / rc);
            const float t =
                std::clamp((want - slider->minValue) / (slider->maxValue - slider->minValue), 0.0f, 1.0f);
            if (std::fabs(t - now) < 1e-3f) {
                if (t >= 1 && err > 0)
                    hold(kRaise, 2);
                else if (t <= 0 && err < 0)
                    hold(kLower, 2);
                else
                    return false;
            } else {
                tap(kSlider, std::clamp(t, 0.001f, 0.999f));
            }
            steps(2);
            fine = false;
            continue;
        }
        if (std::fabs(err) > window) {
            // One step at a time, until the view crosses the target; then the nearer step.
            if (fine && (err > 0) != (lastErr > 0)) {
                if (std::fabs(err) > std::fabs(lastErr)) tap(err > 0 ? kPlus : kMinus);
                steps(2);
                aimedAt = p;
                return true;
            }
            const Vec3 before = crosshair();
            const float atLimit = power();
            tap(err > 0 ? kPlus : kMinus);
            steps(2);
            if (power() == atLimit) {
                hold(err > 0 ? kRaise : kLower, 2);
                steps(2);
            } else {
                const float moved = flat(before, crosshair());
                if (moved > 0.05f) metresPerStep_ = 0.7f * metresPerStep_ + 0.3f * moved;
            }
            fine = true;
            lastErr = err;
            continue;
        }
        aimedAt = p;
        return true;
    }
    return false;
}

void Gunner::fire(const engine::ObjectRef& target, Vec3 aimedAt, Result& r) {
    std::optional<Seen> before = find(target);
    auto* shot = e_.world().findComponent<game::LastShot>();
    const Vec3 me = gun()->transform().position();
    const bool mover = velocity(tracks_[keyOf(target)]).length() > 0.3f || tracks_[keyOf(target)].moved;
    tap(kFire);
    if (!cameraBusy()) return; // refused
    ++r.shots;
    const bool deliberate = deliberate_;
    deliberate_ = newcomer_ && ++fired_ % 3 == 2; // the third, sixth... shot
    const double launched = e_.clock().now() - dt_;
    double struck = 0;
    for (int i = 0; i < 60 * 60 && cameraBusy() && !game::Pause::statics(e_).Gameover; ++i) {
        step();
        engine::SceneObject* m = shot ? shot->marker() : nullptr;
        // The flag goes at launch and comes back where the rocket strikes.
        if (struck == 0 && m && m->activeSelf()) struck = e_.clock().now();
    }
    engine::SceneObject* m = shot ? shot->marker() : nullptr;
    if (!m || !m->activeSelf()) return;
    const Vec3 fell = m->transform().position();
    if (struck > 0) {
        lastFlight_ = struck - launched;
        lastFlightRange_ = flat(me, fell);
    }
    std::optional<Seen> after = find(target);
    const bool hit = !after || (before && after->health < before->health - 1);
    if (hit) ++r.hits;
    if (verbose_)
        std::fprintf(stderr,
                     "%7.1f s  shot %2d at %-16s %5.1f m  %s%s, fell %.1f m from the aim, armour %.1f\n",
                     e_.clock().now(), r.shots, target ? target->name().c_str() : "(gone)", flat(me, aimedAt),
                     hit ? "hit " : "miss", deliberate ? " (thrown)" : "", flat(aimedAt, fell),
                     gun()->getComponent<game::TargetBunker>()->BunkerHealth);
    // Only a miss of a target that stands still, and not one thrown, says something about the aim.
    if (hit || mover || deliberate) return;
    Vec3 dir = aimedAt - me;
    dir.y = 0;
    const float range = dir.length();
    if (range < 1) return;
    const float longBy = flat(me, fell) - range;
    rangeBias_ = std::clamp(rangeBias_ - longBy * 0.8f, -20.0f, 20.0f);
    headingBias_ =
        std::clamp(headingBias_ - headingError(fell) * 0.8f + headingError(aimedAt) * 0.8f, -3.0f, 3.0f);
}

Result Gunner::play(double gameSeconds) {
    Result r;
    const double start = e_.clock().now();
    if (auto* b = gun() ? gun()->getComponent<game::TargetBunker>() : nullptr)
        r.armourStart = b->BunkerHealth;
    // The mission's first frames start it (and clear the last mission's outcome).
    for (int i = 0; i < 3; ++i) step();
    int scans = 0;
    while (!over() && e_.clock().now() - start < gameSeconds) {
        std::vector<Seen> all = seen();
        const bool anySeen = !all.empty();
        std::erase_if(all, [&](const Seen& s) { return !ready(tracks_[keyOf(s.object)]); });
        if (anySeen && all.empty()) {
            step(); // only patrols at a halt, or not yet watched: wait for one to get under way
            continue;
        }
        if (moversOnly_) {
            std::erase_if(all, [&](const Seen& s) { return !tracks_[keyOf(s.object)].moved; });
            if (all.empty() && !cameraBusy() && scans++ < 60 * 30) {
                step();
                continue;
            }
        }
        if (all.empty()) {
            // Nothing in sight: look around.
            if (cameraBusy())
                step();
            else if (scans++ < 24)
                hold(kLeft, 60);
            else
                break;
            continue;
        }
        scans = 0;
        const Vec3 me = gun()->transform().position();
        const Seen& nearest = *std::min_element(all.begin(), all.end(), [&](const Seen& a, const Seen& b) {
            return flat(me, a.ground) < flat(me, b.ground);
        });
        const engine::ObjectRef target = nearest.object;
        Vec3 aimedAt;
        if (!aim(target, aimedAt)) {
            step();
            continue;
        }
        fire(target, aimedAt, r);
    }
    steps(3); // the end is seen on the next frame tick
    r.won = game::Pause::statics(e_).MissionComplete;
    r.lost = game::Pause::statics(e_).Gameover;
    r.gameTime = e_.clock().now() - start;
    if (auto* b = gun() ? gun()->getComponent<game::TargetBunker>() : nullptr) r.armour = b->BunkerHealth;
    r.enemiesLeft = int(e_.world().findAllWithTag("Enemy").size());
    return r;
}

} // namespace gunner
