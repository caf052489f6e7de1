#include "engine/core/Transform.h"

#include <algorithm>

#include "engine/core/SceneObject.h"

namespace engine {

PathStep parsePathStep(std::string_view step) {
    if (step.size() < 3 || step.back() != ']') return {step};
    const std::size_t open = step.rfind('[');
    // For "Leg[2]" open is 3 and digits is 1. Without a '[' the unsigned result wraps, and the
    // next check rejects it.
    const std::size_t digits = step.size() - open - 2;
    // Anything else in brackets (or a number too long to be an index) is part of the name.
    if (open == std::string_view::npos || open == 0 || digits == 0 || digits > 9) return {step};
    std::size_t index = 0;
    for (char ch : step.substr(open + 1, digits)) {
        if (ch < '0' || ch > '9') return {step};
        index = index * 10 + std::size_t(ch - '0');
    }
    return {step.substr(0, open), index};
}

void Transform::moved() {
    if (stale_ && matrixStale_) return;
    // A transform read since its last mark is clean, and so is every transform above it: any
    // change that reaches its pose after the read gets here and counts.
    ++poseChanges_;
    stale_ = matrixStale_ = true;
    // A rocket's parts that no one reads (no camera draws them) stay marked from frame to frame,
    // and each of its pose copies would otherwise visit them all.
    if (childrenMarked_) return;
    for (Transform* c : children_) c->moved();
    childrenMarked_ = true;
}

void Transform::refresh() const {
    stale_ = false;
    if (!parent_) {
        worldPos_ = localPos_;
        worldRot_ = localRot_;
        worldScale_ = localScale_;
        return;
    }
    parent_->childrenMarked_ = false;
    // The order of operations of the walk up the parents that this replaces, so every
    // world pose comes out to the bit as it did.
    worldPos_ = parent_->transformPoint(localPos_);
    worldRot_ = (parent_->rotation() * localRot_).normalized();
    worldScale_ = scale(parent_->lossyScale(), localScale_);
}

void Transform::setPosition(Vec3 world) {
    setLocal(localPos_, parent_ ? parent_->inverseTransformPoint(world) : world);
}

void Transform::setRotation(Quat world) {
    setLocal(localRot_, (parent_ ? parent_->rotation().inverse() * world.normalized() : world).normalized());
}

const Mat4& Transform::localToWorld() const {
    if (matrixStale_) {
        matrixStale_ = false;
        if (parent_) parent_->childrenMarked_ = false;
        const Mat4 local = Mat4::trs(localPos_, localRot_, localScale_);
        worldMatrix_ = parent_ ? parent_->localToWorld() * local : local;
    }
    return worldMatrix_;
}

Vec3 Transform::transformPoint(Vec3 local) const {
    return position() + rotation() * scale(lossyScale(), local);
}

Vec3 Transform::inverseTransformPoint(Vec3 world) const {
    Vec3 s = lossyScale();
    // Undoes transformPoint() in reverse order. With scale 2 and position 10 on an unrotated axis,
    // world 14 becomes (14 - 10) / 2 = 2.
    Vec3 v = rotation().inverse() * (world - position());
    // An axis scaled to zero has no inverse, so its coordinate becomes 0 instead of infinity.
    auto div = [](float a, float b) { return b != 0 ? a / b : 0.0f; };
    return {div(v.x, s.x), div(v.y, s.y), div(v.z, s.z)};
}

void Transform::lookAt(Vec3 worldPoint, Vec3 worldUp) {
    Vec3 dir = worldPoint - position();
    if (dir.sqrLength() < 1e-12f) return; // looking at itself: keep the current rotation
    setRotation(Quat::lookRotation(dir, worldUp));
}

void Transform::rotate(Vec3 axis, float degrees, Space space) {
    Quat turn = Quat::angleAxis(degrees, axis);
    // Multiplying on the right turns about the object's own axes, on the left about the world's.
    if (space == Space::Self)
        setLocalRotation(localRot_ * turn);
    else
        setRotation(turn * rotation());
}

void Transform::rotate(Vec3 eulerDegrees, Space space) {
    Quat turn = Quat::euler(eulerDegrees);
    if (space == Space::Self)
        setLocalRotation(localRot_ * turn);
    else
        setRotation(turn * rotation());
}

void Transform::translate(Vec3 delta, Space space) {
    // The delta is rotated but not scaled, so distances stay in world units.
    Vec3 worldDelta = space == Space::Self ? rotation() * delta : delta;
    setPosition(position() + worldDelta);
}

Transform& Transform::root() {
    Transform* t = this;
    while (t->parent_) t = t->parent_;
    return *t;
}

bool Transform::isChildOf(const Transform& other) const {
    for (const Transform* t = parent_; t; t = t->parent_)
        if (t == &other) return true;
    return false;
}

void Transform::setParent(Transform* parent, bool keepWorldPose) {
    // Attaching to itself or a descendant would close a loop, and the walks up the parents would
    // never end.
    if (parent == parent_ || parent == this || (parent && parent->isChildOf(*this))) return;
    // Read before relinking; afterwards these would be computed against the new parent.
    Vec3 pos = position();
    Quat rot = rotation();
    Vec3 scl = lossyScale();
    if (parent_) std::erase(parent_->children_, this);
    parent_ = parent;
    if (parent_) parent_->children_.push_back(this);
    moved();
    if (keepWorldPose) {
        setPosition(pos);
        setRotation(rot);
        Vec3 ps = parent_ ? parent_->lossyScale() : Vec3::one();
        // World scale 2 under a parent of scale 4 gives local 0.5; under a zero axis the world
        // value is kept as it is.
        auto div = [](float a, float b) { return b != 0 ? a / b : a; };
        setLocalScale({div(scl.x, ps.x), div(scl.y, ps.y), div(scl.z, ps.z)});
    }
    // Comes last, so any activation callbacks see the new parent and the settled pose.
    owner_->onParentChanged();
}

Transform* Transform::find(std::string_view path) const {
    const Transform* t = this;
    while (!path.empty()) {
        std::size_t slash = path.find('/');
        std::string_view name = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        // Empty steps are skipped, so "/a//b" means "a/b", and an empty path returns this
        // transform.
        if (name.empty()) continue;
        const PathStep step = parsePathStep(name);
        const Transform* next = nullptr;
        std::size_t seen = 0;
        // seen advances only for live children with the right name, so "Leg[1]" is the second such
        // child. The search never backs up to try another match from an earlier step.
        for (Transform* c : t->children_)
            if (!c->object().destroyed() && c->object().name() == step.name && seen++ == step.index) {
                next = c;
                break;
            }
        if (!next) return nullptr;
        t = next;
    }
    return const_cast<Transform*>(t);
}

} // namespace engine
