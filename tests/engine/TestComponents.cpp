#include "tests/engine/TestComponents.h"

#include <algorithm>
#include <utility>

#include "engine/core/Clock.h"
#include "engine/core/ComponentType.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/ui/Gui.h"

namespace enginetest {

engine::EngineConfig testConfig() {
    return engine::EngineConfig{.seed = 1,
                                .assetsDir = std::string(SALVO_SOURCE_DIR) + "/tests/assets",
                                .components = {registerTestComponents}};
}

std::vector<std::string>& journal() {
    static std::vector<std::string> lines;
    return lines;
}

std::vector<std::string> takeJournal() {
    return std::exchange(journal(), {});
}

namespace {

bool hookIn(const std::string& line, std::initializer_list<std::string_view> hooks) {
    std::string_view hook(line);
    // Only the first colon separates, so "A:gui:layout" gives "gui:layout", and a label must not
    // contain a colon itself. With no colon, npos + 1 wraps to 0 and the whole line counts as the
    // hook.
    hook.remove_prefix(std::min(hook.size(), hook.find(':') + 1));
    for (std::string_view h : hooks)
        if (hook == h) return true;
    return false;
}

} // namespace

std::vector<std::string> only(const std::vector<std::string>& lines,
                              std::initializer_list<std::string_view> hooks) {
    std::vector<std::string> out;
    for (const auto& l : lines)
        if (hookIn(l, hooks)) out.push_back(l);
    return out;
}

std::vector<std::string> without(const std::vector<std::string>& lines,
                                 std::initializer_list<std::string_view> hooks) {
    std::vector<std::string> out;
    for (const auto& l : lines)
        if (!hookIn(l, hooks)) out.push_back(l);
    return out;
}

void dropActions(engine::World& world) {
    std::vector<TestRecorder*> recorders;
    for (engine::SceneObject* o : world.objects())
        if (!o->destroyed()) o->getComponents(recorders);
    // Recorders go on writing to the journal afterwards, as note() checks for an action before
    // calling it.
    for (TestRecorder* r : recorders) r->action = nullptr;
}

std::string TestRecorder::name() const {
    return label.empty() ? object().name() : label;
}

void TestRecorder::note(const std::string& what) {
    // Written before the action runs, so lines the action causes come after this one. An action
    // that calls note() re-enters here and must check the hook it is given, or it recurses without
    // end.
    journal().push_back(name() + ":" + what);
    if (action) action(*this, what);
}

void TestRecorder::onGui(engine::Gui& gui) {
    switch (gui.pass()) {
    case engine::GuiPassKind::Layout:
        note("gui:layout");
        break;
    case engine::GuiPassKind::Input:
        note("gui:input");
        break;
    case engine::GuiPassKind::Repaint:
        note("gui:repaint");
        break;
    }
}

// Never finishes by itself; it runs until the engine stops it.
engine::Routine TestRecorder::Blink() {
    for (;;) {
        note("blink");
        co_await engine::waitFrame();
    }
}

void TestTimer::mark() {
    marks.push_back(clock().frame());
    journal().push_back(object().name() + ":mark");
}

void TestTimer::chain() {
    mark();
    // Asks for itself by its registered name, so the string must match the op below. Each call
    // queues another, so the chain has no end of its own.
    callLater("chain", 0);
}

engine::Routine TestTimer::Wait() {
    stage = 1;
    co_await engine::waitSeconds(delay);
    mark();
    // Set after the mark, so a test that sees stage 2 can count on the mark being there.
    stage = 2;
}

engine::Routine TestTimer::EachFrame() {
    for (;;) {
        mark();
        co_await engine::waitFrame();
    }
}

ENGINE_COMPONENT(TestRecorder) {
    ENGINE_FIELD(label);
    t.op("ping", &TestRecorder::ping);
    t.op("note", &TestRecorder::note);
    t.routine("Blink", &TestRecorder::Blink);
}

ENGINE_COMPONENT(TestTimer) {
    ENGINE_FIELD(delay);
    t.op("mark", &TestTimer::mark);
    t.op("chain", &TestTimer::chain);
    t.routine("Wait", &TestTimer::Wait);
    t.routine("EachFrame", &TestTimer::EachFrame);
}

ENGINE_COMPONENT(TestFloatTaker) {
    t.op("Damage", &TestFloatTaker::Damage);
}
ENGINE_COMPONENT(TestIntTaker) {
    t.op("Damage", &TestIntTaker::Damage);
}
ENGINE_COMPONENT(TestPlainTaker) {
    t.op("Damage", &TestPlainTaker::Damage);
}

void registerTestComponents(engine::ComponentRegistry& registry) {
    ENGINE_REGISTER(registry, TestRecorder);
    ENGINE_REGISTER(registry, TestTimer);
    ENGINE_REGISTER(registry, TestFloatTaker);
    ENGINE_REGISTER(registry, TestIntTaker);
    ENGINE_REGISTER(registry, TestPlainTaker);
    ENGINE_REGISTER(registry, TestFields);
    ENGINE_REGISTER(registry, TestRanged);
    ENGINE_REGISTER(registry, TestNeeds);
}

ENGINE_COMPONENT(TestFields) {
    ENGINE_FIELD(speed);
    ENGINE_FIELD(count);
    ENGINE_FIELD(flag);
    ENGINE_FIELD(text);
    ENGINE_FIELD(offset);
    ENGINE_FIELD(turn);
    ENGINE_FIELD(target);
    ENGINE_FIELD(anchor);
    ENGINE_FIELD(recorder);
    ENGINE_FIELD(targets);
    ENGINE_FIELD(recorders);
    ENGINE_FIELD(prefab);
    ENGINE_FIELD(sound);
    t.op("setSpeed", &TestFields::setSpeed);
    t.op("setCount", &TestFields::setCount);
}

// The limits are declared on the field only; boost() adds without clamping, so 40 boosted by 70
// leaves 110, above the declared 100.
ENGINE_COMPONENT(TestRanged) {
    ENGINE_FIELD(power).range(0, 100).unit("N").about("how hard it pushes");
    ENGINE_FIELD(count).atLeast(1);
    ENGINE_FIELD(offsets).range(-10, 10);
    ENGINE_FIELD(label).about("shown to nobody");
    t.op("boost", &TestRanged::boost);
}

ENGINE_COMPONENT(TestNeeds) {
    ENGINE_FIELD(recorder).required();
    ENGINE_FIELD(prefab).required();
}

} // namespace enginetest
