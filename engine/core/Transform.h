#pragma once
// Position, rotation and scale of a scene object, relative to its parent. The world pose is
// kept, worked out again only after a change to this transform or one above it, by the same
// arithmetic as a fresh walk up the parents (a read never walks the whole chain).
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

// One step of an object path: "Name", or "Name[i]" for the i-th (from 0) of the siblings
// named Name, so that objects sharing a name can each be addressed.
struct PathStep {
    std::string_view name;
    std::size_t index = 0;
};
PathStep parsePathStep(std::string_view step);

class SceneObject;

enum class Space { Self, World };

class Transform {
public:
    explicit Transform(SceneObject& owner) : owner_(&owner) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    SceneObject& object() const { return *owner_; }

    Vec3 localPosition() const { return localPos_; }
    void setLocalPosition(Vec3 p) { setLocal(localPos_, p); }
    Quat localRotation() const { return localRot_; }
    void setLocalRotation(Quat q) { setLocal(localRot_, q.normalized()); }
    Vec3 localScale() const { return localScale_; }
    void setLocalScale(Vec3 s) { setLocal(localScale_, s); }
    Vec3 localEulerAngles() const { return localRot_.toEuler(); }
    void setLocalEulerAngles(Vec3 deg) { setLocal(localRot_, Quat::euler(deg)); }

    Vec3 position() const {
        if (stale_) refresh();
        return worldPos_;
    }
    void setPosition(Vec3 world);
    Quat rotation() const {
        if (stale_) refresh();
        return worldRot_;
    }
    void setRotation(Quat world);
    Vec3 eulerAngles() const { return rotation().toEuler(); }
    void setEulerAngles(Vec3 deg) { setRotation(Quat::euler(deg)); }
    // World scale, ignoring any shear from rotated parents.
    Vec3 lossyScale() const {
        if (stale_) refresh();
        return worldScale_;
    }
    const Mat4& localToWorld() const;

    Vec3 forward() const { return rotation() * Vec3::forward(); }
    Vec3 right() const { return rotation() * Vec3::right(); }
    Vec3 left() const { return -right(); }
    Vec3 up() const { return rotation() * Vec3::up(); }

    Vec3 transformPoint(Vec3 local) const;
    Vec3 inverseTransformPoint(Vec3 world) const;

    // Turns to face a world point; up is the hint for the roll.
    void lookAt(Vec3 worldPoint, Vec3 worldUp = Vec3::up());
    // Turns by `degrees` about an axis given in the object's own frame (Self) or the world's.
    void rotate(Vec3 axis, float degrees, Space space = Space::Self);
    // Turns by Euler angles (z, then x, then y) in the given frame.
    void rotate(Vec3 eulerDegrees, Space space = Space::Self);
    // Moves by a displacement given in the object's own frame (Self) or the world's.
    void translate(Vec3 delta, Space space = Space::Self);

    // Moves on whenever the world pose may have changed since it was last read, so a reader
    // that keeps what it made from the pose knows when to make it again.
    std::uint64_t poseChanges() const { return poseChanges_; }

    Transform* parent() const { return parent_; }
    Transform& root();
    // Re-parents; keepWorldPose keeps the world position, rotation and (as far as it can) scale.
    void setParent(Transform* parent, bool keepWorldPose = true);
    // Becomes a top-level object, keeping the world pose.
    void detach() { setParent(nullptr, true); }
    const std::vector<Transform*>& children() const { return children_; }
    std::size_t childCount() const { return children_.size(); }
    Transform* child(std::size_t i) const { return i < children_.size() ? children_[i] : nullptr; }
    // Descendant by slash-separated names ("RocketCradle/Launcher01"); nullptr if any step is
    // missing. A step "Name[i]" is the i-th child (from 0) of those named Name; "Name" the first.
    Transform* find(std::string_view path) const;
    bool isChildOf(const Transform& other) const;

private:
    friend class World;
    // This transform and everything below it must work out their world pose again. A stale
    // transform's descendants are all stale, so the walk stops at one already marked.
    void moved();
    void refresh() const;
    // A part set to what it holds, to the bit, changes no world pose: nothing below is marked
    // (many components set the same pose every frame, and each mark costs a walk on the next read).
    template <class T> void setLocal(T& part, const T& value) {
        if (std::memcmp(&part, &value, sizeof(T)) == 0) return;
        part = value;
        moved();
    }

    SceneObject* owner_;
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
    // Beside the children: a mark walking down a thousand rockets' parts reads one cache line of each.
    std::uint64_t poseChanges_ = 0;
    mutable bool stale_ = true;
    mutable bool matrixStale_ = true;
    // Every child is marked (so all below them): a mark stops here, reading none of them. A
    // child's read clears it; a child joins marked.
    bool childrenMarked_ = true;
    Vec3 localPos_;
    Quat localRot_;
    Vec3 localScale_ = Vec3::one();
    mutable Vec3 worldPos_;
    mutable Quat worldRot_;
    mutable Vec3 worldScale_ = Vec3::one();
    mutable Mat4 worldMatrix_;
};

} // namespace engine
