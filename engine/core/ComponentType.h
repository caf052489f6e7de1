#pragma once
// Each component class describes once, in its own source file, the names that data uses:
// its fields (scene data sets them only through this) and its operations (UI bindings,
// delayed calls, timed routines and messages resolve through this).
//
//   ENGINE_COMPONENT(Fire) {
//       t.about("the fire control station: launches rockets from its launch points");
//       ENGINE_FIELD(Power).range(0, 5000).unit("N").about("launch force of each rocket");
//       t.op("fireRocket", &Fire::fireRocket);
//   }
//
// ENGINE_FIELD names a field after its member, so the name is written once; a private
// member's trailing underscore is not part of the name (ENGINE_FIELD(mass_) is "mass"), and
// its class opens it to the registration with ENGINE_FIELDS_FRIEND(Class) in its body. A
// range bounds every number the field holds (scene data outside it is refused); unit and
// about are for people reading `salvo --types`, docs/COMPONENTS.md and the inspector.
//
// A class derived from another described class starts with `t.base<Base>()`, which adds the
// base's fields and operations as ENGINE_FIELDS(Base) (or the base's own ENGINE_COMPONENT)
// describes them; the base names itself with ENGINE_FIELDS_FRIEND.
//
// Which classes an engine knows is decided by whoever makes it: each folder has one
// registration call listing its classes (ENGINE_REGISTER(r, Fire); ...), and the engine's
// registry holds what those calls added. Nothing registers itself.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <limits>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "engine/core/ClassKey.h"
#include "engine/core/Component.h"
#include "engine/core/DataTypes.h"
#include "engine/core/FieldTraits.h"
#include "engine/core/Math.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Value.h"

namespace engine {

struct FieldRange {
    double min = 0;
    double max = std::numeric_limits<double>::infinity(); // infinite: no upper bound
};

class FieldInfo {
public:
    explicit FieldInfo(std::string n, std::string t) : name(std::move(n)), typeName(std::move(t)) {}
    virtual ~FieldInfo() = default;
    // Sets the field from data; a value outside the declared range is refused, field untouched.
    virtual std::string read(Component& c, const Value& v, LoadContext& ctx) const = 0;
    virtual Value write(const Component& c, const DumpContext& ctx) const = 0;
    // Gives `fresh` the value `pristine` holds, in the storage `previous` held it in (see renewField).
    virtual void renew(Component& fresh, Component& previous, const Component& pristine,
                       const CopyMap& map) const = 0;
    // The template the field names, for fields that name one.
    virtual const TemplateRef* templateOf(const Component&) const { return nullptr; }
    // See fieldIsSet; loads refuse a required field that is not.
    virtual bool isSet(const Component&) const { return true; }
    // "" when every number in `v` lies in the range (or there is none), else the reason.
    std::string checkRange(const Value& v) const;
    const std::string name;
    const std::string typeName;
    std::optional<FieldRange> range;
    std::string unit;
    std::string about; // one line
    // The component cannot work without it: a load that leaves it empty is refused.
    bool required = false;
};

enum class ArgKind : std::uint8_t { None, Float, Int, Bool, String, Pointer };

class OpInfo {
public:
    OpInfo(std::string n, ArgKind a, bool r) : name(std::move(n)), arg(a), isRoutine(r) {}
    virtual ~OpInfo() = default;
    // Calls the operation; a missing or mismatched argument is passed as its zero value.
    virtual void invoke(Component& c, const OpArg& arg) const = 0;
    const std::string name;
    const ArgKind arg;
    const bool isRoutine;
};

enum HookMask : std::uint32_t {
    HookPhysics = 1,
    HookFrame = 2,
    HookLate = 4,
    HookGui = 8,
};

class ComponentType {
public:
    std::string name;
    std::string about; // what it is, one line
    std::function<std::unique_ptr<Component>()> create;
    // A new component in storage of `size` bytes from blocks::take (as create's own).
    Component* (*construct)(void* storage) = nullptr;
    std::size_t size = 0;
    // Classes that keep storage for play (`void reserveStorage(C* previous)`): called once its
    // fields are read, and on a reused copy's new component with the one it replaces.
    void (*reserveStorage)(Component& c, Component* previous) = nullptr;
    std::uint32_t hooks = 0;
    std::vector<std::unique_ptr<FieldInfo>> fields;
    std::vector<std::unique_ptr<OpInfo>> ops;
    bool anyRequired = false; // of the fields

    const FieldInfo* field(std::string_view n) const;
    const OpInfo* op(std::string_view n) const;
    void index(); // builds the lookup tables once the type is described

private:
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    std::unordered_map<std::string, const OpInfo*, Hash, std::equal_to<>> opIndex_;
};

template <class C> class TypeBuilder;

// The component classes one engine knows, by name and by C++ class.
class ComponentRegistry {
public:
    ComponentRegistry() = default;
    ComponentRegistry(const ComponentRegistry&) = delete;
    ComponentRegistry& operator=(const ComponentRegistry&) = delete;

    const ComponentType* find(std::string_view name) const;
    // The registered type of a class; nullptr when it is not registered here.
    template <class C> const ComponentType* find() const { return findClass(detail::classKey<C>()); }
    const ComponentType* findClass(std::uint32_t classKey) const {
        return classKey < byClass_.size() ? byClass_[classKey] : nullptr;
    }
    // Describes `C` under `name`. A name registered twice stops the program: scene data
    // naming it would be ambiguous.
    template <class C> const ComponentType& add(const char* name, void (*describe)(TypeBuilder<C>&));
    std::vector<const ComponentType*> all() const;

private:
    const ComponentType& add(std::unique_ptr<ComponentType> type, std::uint32_t classKey);

    std::vector<std::unique_ptr<ComponentType>> types_;
    std::vector<const ComponentType*> byClass_;
};

// Reads and writes a registered field of a live component by name, outside scene loading (the
// developer inspector, replays of its edits, tests). References are scene paths, resolved at
// once in the component's world; templates load through its scene manager. getField is
// nullopt when the type has no such field; setField returns an error text or "".
std::optional<Value> getField(const Component& c, std::string_view field);
std::string setField(Component& c, std::string_view field, const Value& v);
// The same with the value as text, for the field kinds a person edits: a boolean ("true",
// "false"), an integer, a number, a string as it stands, and vectors and rotations as numbers
// separated by spaces. getFieldText is nullopt for a missing field or another kind.
std::optional<std::string> getFieldText(const Component& c, std::string_view field);
std::string setFieldText(Component& c, std::string_view field, std::string_view text);

namespace detail {
double argNumber(const OpArg& a);
std::string argString(const OpArg& a);
PointerEvent argPointer(const OpArg& a);

template <class C, class M> class FieldImpl final : public FieldInfo {
public:
    FieldImpl(std::string n, M C::*m) : FieldInfo(std::move(n), FieldTraits<M>::name()), member_(m) {}
    std::string read(Component& c, const Value& v, LoadContext& ctx) const override {
        if (auto err = checkRange(v); !err.empty()) return err;
        return FieldTraits<M>::read(v, static_cast<C&>(c).*member_, ctx);
    }
    Value write(const Component& c, const DumpContext& ctx) const override {
        return FieldTraits<M>::write(static_cast<const C&>(c).*member_, ctx);
    }
    void renew(Component& fresh, Component& previous, const Component& pristine,
               const CopyMap& map) const override {
        M& out = static_cast<C&>(fresh).*member_;
        out = std::move(static_cast<C&>(previous).*member_);
        renewField(out, static_cast<const C&>(pristine).*member_, map);
    }
    const TemplateRef* templateOf(const Component& c) const override {
        if constexpr (std::is_same_v<M, TemplateRef>)
            return &(static_cast<const C&>(c).*member_);
        else
            return nullptr;
    }
    bool isSet(const Component& c) const override { return fieldIsSet(static_cast<const C&>(c).*member_); }

private:
    M C::*member_;
};

template <class C, class Fn> class OpImpl final : public OpInfo {
public:
    OpImpl(std::string n, ArgKind a, bool r, Fn f) : OpInfo(std::move(n), a, r), fn_(std::move(f)) {}
    void invoke(Component& c, const OpArg& arg) const override { fn_(static_cast<C&>(c), arg); }

private:
    Fn fn_;
};
} // namespace detail

template <class M>
struct HoldsNumbers : std::bool_constant<std::is_same_v<M, int> || std::is_same_v<M, float> ||
                                         std::is_same_v<M, Vec2> || std::is_same_v<M, Vec3>> {};
template <class M> struct HoldsNumbers<std::vector<M>> : HoldsNumbers<M> {};

// What a registration may say about one field beyond its name and member.
template <class M> class FieldSpec {
public:
    explicit FieldSpec(FieldInfo& f) : f_(f) {}
    FieldSpec& range(double min, double max) {
        static_assert(HoldsNumbers<M>::value, "a range applies to numbers, vectors and arrays of them");
        f_.range = FieldRange{min, max};
        return *this;
    }
    FieldSpec& atLeast(double min) {
        static_assert(HoldsNumbers<M>::value, "a range applies to numbers, vectors and arrays of them");
        f_.range = FieldRange{min};
        return *this;
    }
    FieldSpec& unit(const char* u) {
        f_.unit = u;
        return *this;
    }
    FieldSpec& about(const char* line) {
        f_.about = line;
        return *this;
    }
    FieldSpec& required() {
        static_assert(NamesSomething<M>::value, "only references, templates and assets can be required");
        f_.required = true;
        return *this;
    }

private:
    FieldInfo& f_;
};

template <class C> class TypeBuilder {
public:
    using Class = C;
    explicit TypeBuilder(ComponentType& t) : t_(t) {}

    // The old form that wrote a name twice; a leftover stops the build with what to do.
    template <class M, class B> void field(const char*, M B::*) {
        static_assert(sizeof(M) == 0, "name each field once: ENGINE_FIELD(member); "
                                      "tools/name_fields_once.py rewrites t.field(\"x\", &C::x)");
    }
    // Through ENGINE_FIELD, which takes the name from the member.
    template <class M, class B> FieldSpec<M> namedField(std::string_view member, M B::*pointer) {
        static_assert(std::is_base_of_v<B, C>);
        if (member.size() > 1 && member.back() == '_') member.remove_suffix(1);
        t_.fields.push_back(
            std::make_unique<detail::FieldImpl<C, M>>(std::string(member), static_cast<M C::*>(pointer)));
        return FieldSpec<M>(*t_.fields.back());
    }

    // What the class is, in the words of the scene designer; one line.
    TypeBuilder& about(const char* line) {
        t_.about = line;
        return *this;
    }

    // The fields and operations of a described base class, in its registration's order.
    template <class B> TypeBuilder& base() {
        static_assert(std::is_base_of_v<B, C> && !std::is_same_v<B, C>);
        TypeBuilder<B> b(t_);
        engineDescribe(b); // the base's ENGINE_FIELDS_FRIEND declares it
        return *this;
    }

    template <class B> TypeBuilder& op(const char* name, void (B::*f)()) {
        return add(name, ArgKind::None, false, [f](C& c, const OpArg&) { (c.*f)(); });
    }
    template <class B> TypeBuilder& op(const char* name, void (B::*f)(float)) {
        return add(name, ArgKind::Float, false,
                   [f](C& c, const OpArg& a) { (c.*f)(float(detail::argNumber(a))); });
    }
    template <class B> TypeBuilder& op(const char* name, void (B::*f)(int)) {
        return add(name, ArgKind::Int, false,
                   [f](C& c, const OpArg& a) { (c.*f)(int(detail::argNumber(a))); });
    }
    template <class B> TypeBuilder& op(const char* name, void (B::*f)(bool)) {
        return add(name, ArgKind::Bool, false,
                   [f](C& c, const OpArg& a) { (c.*f)(detail::argNumber(a) != 0); });
    }
    template <class B> TypeBuilder& op(const char* name, void (B::*f)(const std::string&)) {
        return add(name, ArgKind::String, false, [f](C& c, const OpArg& a) { (c.*f)(detail::argString(a)); });
    }
    template <class B> TypeBuilder& op(const char* name, void (B::*f)(const PointerEvent&)) {
        return add(name, ArgKind::Pointer, false,
                   [f](C& c, const OpArg& a) { (c.*f)(detail::argPointer(a)); });
    }
    // A timed routine, started by name (and from UI bindings or delayed calls).
    template <class B> TypeBuilder& routine(const char* name, Routine (B::*f)()) {
        return add(name, ArgKind::None, true, [f](C& c, const OpArg&) { c.startRoutine((c.*f)()); });
    }

private:
    template <class Fn> TypeBuilder& add(const char* name, ArgKind a, bool routine, Fn fn) {
        static_assert(std::is_invocable_v<Fn, C&, const OpArg&>);
        t_.ops.push_back(std::make_unique<detail::OpImpl<C, Fn>>(name, a, routine, std::move(fn)));
        return *this;
    }
    ComponentType& t_;
};

template <class C>
const ComponentType& ComponentRegistry::add(const char* name, void (*describe)(TypeBuilder<C>&)) {
    static_assert(std::is_base_of_v<Component, C>);
    auto type = std::make_unique<ComponentType>();
    type->name = name;
    type->create = [] { return std::unique_ptr<Component>(new C()); };
    type->construct = [](void* storage) -> Component* { return ::new (storage) C(); };
    static_assert(alignof(C) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__,
                  "construct's storage has the default alignment");
    type->size = sizeof(C);
    if constexpr (requires(C & c, C * previous) { c.reserveStorage(previous); })
        type->reserveStorage = [](Component& c, Component* previous) {
            static_cast<C&>(c).reserveStorage(static_cast<C*>(previous));
        };
    using Base = void (Component::*)();
    if (!std::is_same_v<decltype(&C::onPhysicsTick), Base>) type->hooks |= HookPhysics;
    if (!std::is_same_v<decltype(&C::onFrame), Base>) type->hooks |= HookFrame;
    if (!std::is_same_v<decltype(&C::onLateFrame), Base>) type->hooks |= HookLate;
    if (!std::is_same_v<decltype(&C::onGui), void (Component::*)(Gui&)>) type->hooks |= HookGui;
    TypeBuilder<C> b(*type);
    describe(b);
    type->index();
    return add(std::move(type), detail::classKey<C>());
}

} // namespace engine

// A field named after its member; inside a registration body.
#define ENGINE_FIELD(member) t.namedField(#member, &std::remove_reference_t<decltype(t)>::Class::member)

// Describes a component class; the block that follows receives the builder as `t`. It
// defines engineRegister_Class(ComponentRegistry&) in the enclosing namespace, which the
// folder's registration call reaches through ENGINE_REGISTER.
#define ENGINE_COMPONENT(Class)                                                                              \
    void engineDescribe(::engine::TypeBuilder<Class>&);                                                      \
    void engineRegister_##Class(::engine::ComponentRegistry& registry) {                                     \
        registry.add<Class>(#Class, &engineDescribe);                                                        \
    }                                                                                                        \
    void engineDescribe([[maybe_unused]] ::engine::TypeBuilder<Class>& t)

// Describes the fields and operations of a base class that is not itself a component type,
// for the classes derived from it (`t.base<Class>()`); in the base's source file.
#define ENGINE_FIELDS(Class) void engineDescribe([[maybe_unused]] ::engine::TypeBuilder<Class>& t)

// One line of a registration call: adds the class that ENGINE_COMPONENT(Class) described in
// the namespace of the calling function.
#define ENGINE_REGISTER(registry, Class)                                                                     \
    do {                                                                                                     \
        void engineRegister_##Class(::engine::ComponentRegistry&);                                           \
        engineRegister_##Class(registry);                                                                    \
    } while (false)
