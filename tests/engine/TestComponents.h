#pragma once
// Components the engine tests attach to objects, and the journal they write to.
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/DataTypes.h"
#include "engine/core/Engine.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"
#include "engine/core/Routine.h"

namespace engine {
class ComponentRegistry;
}

namespace enginetest {

// The test components below.
void registerTestComponents(engine::ComponentRegistry& registry);
// An engine over tests/assets that knows them.
engine::EngineConfig testConfig();

// "label:hook" lines from every TestRecorder, in call order.
std::vector<std::string>& journal();
// The journal's lines so far, emptying it.
std::vector<std::string> takeJournal();
// The lines of `lines` whose hook part (after the first ':') is one of `hooks`.
std::vector<std::string> only(const std::vector<std::string>& lines,
                              std::initializer_list<std::string_view> hooks);
// The lines of `lines` whose hook part is none of `hooks`.
std::vector<std::string> without(const std::vector<std::string>& lines,
                                 std::initializer_list<std::string_view> hooks);

// Drops every recorder's action, so an engine torn down after a test body calls nothing
// that points into the finished test.
void dropActions(engine::World& world);

// Writes every hook it receives to the journal as "label:hook" (the object's name when
// the label is empty). `action` runs after each line is written, so a test can act mid-pass.
class TestRecorder : public engine::Component {
public:
    std::string label;
    std::function<void(TestRecorder&, std::string_view hook)> action;

    void onCreate() override { note("onCreate"); }
    void onEnable() override { note("onEnable"); }
    void onStart() override { note("onStart"); }
    void onPhysicsTick() override { note("physics"); }
    void onFrame() override { note("onFrame"); }
    void onLateFrame() override { note("onLateFrame"); }
    void onGui(engine::Gui& gui) override;
    void onDisable() override { note("onDisable"); }
    void onDestroy() override { note("onDestroy"); }

    void ping() { note("ping"); }
    void note(const std::string& what);
    // Writes "blink" at once and then once a frame.
    engine::Routine Blink();

    std::string name() const;
};

// Notes the frame (Clock::frame) of each delayed call and routine step, and writes
// "objectname:mark" to the journal (which outlives the component).
class TestTimer : public engine::Component {
public:
    float delay = 0;
    std::vector<std::uint64_t> marks;
    int stage = 0;

    void mark();
    // Marks, then asks for itself again with no delay.
    void chain();
    // stage 1 at once, then waits `delay` seconds, marks and reaches stage 2.
    engine::Routine Wait();
    // Marks at once and after each one-frame wait.
    engine::Routine EachFrame();
};

// Three receivers of one message with different argument types.
class TestFloatTaker : public engine::Component {
public:
    std::vector<float> got;
    void Damage(float amount) { got.push_back(amount); }
};

class TestIntTaker : public engine::Component {
public:
    std::vector<int> got;
    void Damage(int amount) { got.push_back(amount); }
};

class TestPlainTaker : public engine::Component {
public:
    int got = 0;
    void Damage() { ++got; }
};

// A field of every kind scene data can set.
class TestFields : public engine::Component {
public:
    float speed = 0;
    int count = 0;
    bool flag = false;
    std::string text;
    engine::Vec3 offset;
    engine::Quat turn;
    engine::ObjectRef target;
    engine::TransformRef anchor;
    engine::Ref<TestRecorder> recorder;
    std::vector<engine::ObjectRef> targets;
    std::vector<engine::Ref<TestRecorder>> recorders;
    engine::TemplateRef prefab;
    engine::SoundRef sound;

    void setSpeed(float s) { speed = s; }
    void setCount(int n) { count = n; }
};

// Fields with declared ranges, units and descriptions.
class TestRanged : public engine::Component {
public:
    float power = 40;
    int count = 3;
    std::vector<engine::Vec3> offsets;
    std::string label = "none";

    void boost(float by) { power += by; }
};

// Fields it cannot work without.
class TestNeeds : public engine::Component {
public:
    engine::Ref<TestRecorder> recorder;
    engine::TemplateRef prefab;
};

} // namespace enginetest
