#pragma once
// Value types that scene data can hold beyond numbers, text and vectors:
// template objects, assets, and UI event bindings.
#include <functional>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "engine/core/Handle.h"
#include "engine/core/Pointer.h"

namespace engine {

struct ObjectDesc;
class ComponentType;
class OpInfo;
class Component;

// A stored scene object from which copies are created (World::instantiate).
class TemplateRef {
public:
    TemplateRef() = default;
    TemplateRef(std::string name, std::shared_ptr<const ObjectDesc> desc)
        : name_(std::move(name)), desc_(std::move(desc)) {}
    bool exists() const { return desc_ != nullptr; }
    explicit operator bool() const { return exists(); }
    const std::string& name() const { return name_; }
    const ObjectDesc* desc() const { return desc_.get(); }

private:
    std::string name_;
    std::shared_ptr<const ObjectDesc> desc_;
};

enum class AssetKind { Texture, Sprite, Sound, Font };

// An asset by its name under assets/ ("sounds/click.wav"), or a built-in ("builtin:white").
template <AssetKind K> struct Asset {
    std::string name;
    bool exists() const { return !name.empty(); }
    explicit operator bool() const { return exists(); }
    bool operator==(const Asset&) const = default;
};
using TextureRef = Asset<AssetKind::Texture>;
using SpriteRef = Asset<AssetKind::Sprite>;
using SoundRef = Asset<AssetKind::Sound>;
using FontRef = Asset<AssetKind::Font>;

// The argument an operation is called with from data, a message or a UI event.
using OpArg = std::variant<std::monostate, double, std::string, PointerEvent>;

// One call bound in scene data: an operation of the first component of a type on an object.
struct BoundCall {
    ObjectRef target;
    const ComponentType* type = nullptr;
    const OpInfo* op = nullptr;
    OpArg arg;
    std::string describe() const;
};

// A UI event (a click, a pointer going down): the calls bound in data, then listeners added in code.
class UiEvent {
public:
    std::vector<BoundCall> bound;
    using Listener = std::function<void(const OpArg&)>;
    void addListener(Listener f) { listeners_.push_back(std::make_shared<const Listener>(std::move(f))); }
    void addListener(std::function<void()> f) {
        addListener(Listener([f = std::move(f)](const OpArg&) { f(); }));
    }
    void removeAllListeners() { listeners_.clear(); }
    std::size_t listenerCount() const { return listeners_.size(); }
    // Runs every bound call (with its own argument, or `eventArg` when it has none) and every listener.
    void invoke(const OpArg& eventArg = {}) const;

private:
    // Shared, so an invocation holds on to the listeners it runs while they add or remove others.
    std::vector<std::shared_ptr<const Listener>> listeners_;
};

} // namespace engine
