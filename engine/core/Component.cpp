#include "engine/core/Component.h"

#include "engine/core/ComponentType.h"
#include "engine/core/Engine.h"
#include "engine/core/World.h"

namespace engine {

Transform& Component::transform() const {
    return object_->transform();
}

void Component::setEnabled(bool on) {
    if (enabled_ == on) return;
    enabled_ = on;
    object_->world().refreshLive(*this);
}

bool Component::activeAndEnabled() const {
    return live_;
}

Engine& Component::engine() const {
    return object_->world().engine();
}
World& Component::world() const {
    return object_->world();
}
const Clock& Component::clock() const {
    return engine().clock();
}
const Input& Component::input() const {
    return engine().input();
}
Random& Component::random() const {
    return engine().random();
}
Preferences& Component::prefs() const {
    return engine().prefs();
}

void Component::callLater(std::string_view operation, float delay) {
    if (const OpInfo* op = type_->op(operation)) engine().scheduler().call(*this, *op, delay);
}

void Component::callRepeating(std::string_view operation, float firstDelay, float period) {
    if (const OpInfo* op = type_->op(operation))
        engine().scheduler().call(*this, *op, firstDelay, period < 0 ? 0 : period);
}

void Component::cancelCalls(std::string_view operation) {
    // Only an empty name cancels without a lookup; an unknown one cancels nothing.
    if (operation.empty()) return engine().scheduler().cancel(*this);
    if (const OpInfo* op = type_->op(operation)) engine().scheduler().cancel(*this, op);
}

void Component::startRoutine(Routine routine) {
    engine().scheduler().start(*this, std::move(routine));
}

bool Component::startRoutine(std::string_view name) {
    const OpInfo* op = type_->op(name);
    // A plain operation is refused without being run.
    if (!op || !op->isRoutine) return false;
    op->invoke(*this, {});
    return true;
}

void Component::stopRoutines() {
    engine().scheduler().stopRoutines(*this);
}

} // namespace engine
