#include "engine/core/SceneObject.h"

#include <cstdio>
#include <cstdlib>

#include "engine/core/ComponentType.h"
#include "engine/core/Engine.h"
#include "engine/core/World.h"

namespace engine {

ObjectRef::ObjectRef(const SceneObject* o) {
    if (o && !o->destroyed()) {
        world_ = &o->world();
        id_ = o->id();
    }
}

SceneObject* ObjectRef::get() const {
    return world_ ? world_->resolve(id_) : nullptr;
}

SceneObject::SceneObject(World& world, ObjectId id, std::string name)
    : world_(&world), id_(id), name_(std::move(name)), transform_(*this) {}

SceneObject::~SceneObject() = default;

void SceneObject::setActive(bool on) {
    if (activeSelf_ == on) return;
    activeSelf_ = on;
    world_->refreshActive(*this);
}

void SceneObject::setTag(std::string_view t) {
    world_->retag(*this, Tag::id(t));
}

void SceneObject::onParentChanged() {
    world_->refreshActive(*this);
}

void SceneObject::keepAcrossLoads() {
    transform_.root().object().keepAcrossLoads_ = true;
}

bool SceneObject::keptAcrossLoads() const {
    const Transform& root = const_cast<Transform&>(transform_).root();
    return root.object().keepAcrossLoads_;
}

Component* SceneObject::getComponent(const ComponentType& type) const {
    // Compares type descriptors by address, whereas the template overload uses dynamic_cast and so
    // also accepts derived classes.
    for (auto& c : components_)
        if (&c->type() == &type) return c.get();
    return nullptr;
}

const ComponentType& SceneObject::registeredType(std::uint32_t classKey) const {
    const ComponentType* type = world_->engine().components().findClass(classKey);
    if (!type) {
        std::fprintf(stderr,
                     "a component class was added to an object but never registered with its engine\n");
        std::abort();
    }
    return *type;
}

Component& SceneObject::addComponent(const ComponentType& type) {
    auto c = type.create();
    // Taken before the move, since c gives up ownership in the next call.
    Component& ref = *c;
    world_->attach(*this, std::move(c), type);
    return ref;
}

int SceneObject::sendMessage(std::string_view message, double argument) {
    int received = 0;
    if (destroyed_) return 0;
    // Indexed, with the size read again each pass, because an operation may add components and
    // reallocate the vector.
    for (std::size_t i = 0; i < components_.size(); ++i) {
        Component& c = *components_[i];
        const OpInfo* op = c.type().op(message);
        // Only a number is on offer here, so operations wanting a string or pointer are passed
        // over and not counted.
        if (!op || op->arg == ArgKind::String || op->arg == ArgKind::Pointer) continue;
        op->invoke(c, OpArg{argument});
        ++received;
        if (destroyed_) break;
    }
    return received;
}

} // namespace engine
