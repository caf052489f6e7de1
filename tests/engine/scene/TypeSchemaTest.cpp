#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <filesystem>
#include <string>

#include "engine/core/ComponentType.h"
#include "engine/core/Engine.h"
#include "engine/scene/TypeSchema.h"
#include "tests/engine/TestComponents.h"
#include "tests/support/SalvoProcess.h"
#include "tests/support/TestEngines.h"

using namespace engine;

namespace {

// The result points into the schema passed in, so that schema must outlive it; null when no
// component has the name.
const Value* component(const Value& schema, const std::string& name) {
    for (const Value& c : schema.find("components")->items())
        if (c.find("name")->asString() == name) return &c;
    return nullptr;
}

// The same lookup for a plain list, used for a component's fields and its operations. It too
// returns a pointer into its argument, or null.
const Value* entry(const Value& list, const std::string& name) {
    for (const Value& x : list.items())
        if (x.find("name")->asString() == name) return &x;
    return nullptr;
}

// One component's block of the JSON text, from its name to the end of its operations.
std::string blockOf(const std::string& json, const std::string& name) {
    const std::string head = "\n      \"name\": \"" + name + "\",\n"; // a component's, not a field's
    auto start = json.find(head);
    if (start == std::string::npos) return {};
    auto end = json.find("\n    }", start);
    return json.substr(start, end - start);
}

// The game's classes and the engine tests' own, as one engine knows them.
std::unique_ptr<Engine> withTestClasses() {
    return withGame({.components = {enginetest::registerTestComponents}});
}

} // namespace

TEST(TypeSchema, FieldsCarryTypeDefaultRangeUnitAndDescriptionAsRegistered) {
    std::unique_ptr<Engine> eOwner = withTestClasses();
    Engine& e = *eOwner;
    const Value schema = typeSchema(e.components());
    const Value* ranged = component(schema, "TestRanged");
    ASSERT_NE(ranged, nullptr);
    const Value& fields = *ranged->find("fields");
    ASSERT_EQ(fields.items().size(), 4u);
    EXPECT_EQ(fields.items()[0].find("name")->asString(), "power"); // registration order

    const Value& power = *entry(fields, "power");
    EXPECT_EQ(power.find("type")->asString(), "number");
    EXPECT_EQ(power.find("default")->asNumber(), 40);
    EXPECT_EQ(power.find("range")->items()[0].asNumber(), 0);
    EXPECT_EQ(power.find("range")->items()[1].asNumber(), 100);
    EXPECT_EQ(power.find("unit")->asString(), "N");
    EXPECT_EQ(power.find("description")->asString(), "how hard it pushes");

    const Value& count = *entry(fields, "count");
    EXPECT_EQ(count.find("type")->asString(), "integer");
    EXPECT_EQ(count.find("default")->asInt(), 3);
    EXPECT_EQ(count.find("range")->items()[0].asNumber(), 1);
    EXPECT_TRUE(count.find("range")->items()[1].isNull()); // no upper bound
    EXPECT_EQ(count.find("unit"), nullptr);

    EXPECT_EQ(entry(fields, "offsets")->find("type")->asString(), "array of 3-vector");
    EXPECT_TRUE(entry(fields, "offsets")->find("default")->items().empty());
    EXPECT_EQ(entry(fields, "label")->find("default")->asString(), "none");
    EXPECT_EQ(entry(fields, "label")->find("range"), nullptr);

    const Value& boost = *entry(*ranged->find("operations"), "boost");
    EXPECT_EQ(boost.find("argument")->asString(), "number");

    // A game component, defaults read from a fresh instance; floats as written (0.25, not 0.25000000x).
    const Value& bunker = *component(schema, "TargetBunker")->find("fields");
    EXPECT_EQ(entry(bunker, "BunkerHealth")->find("default")->asNumber(), 100);
    EXPECT_EQ(entry(bunker, "BunkerHealthRegen")->find("default")->asNumber(), 0.25);
    EXPECT_EQ(entry(bunker, "BunkerHealthReginFreq")->find("unit")->asString(), "s");
    EXPECT_EQ(
        entry(*component(schema, "RigidBody")->find("fields"), "angularDrag")->find("default")->asNumber(),
        0.05);
    const Value& fire = *entry(*component(schema, "Fire")->find("fields"), "Power");
    EXPECT_EQ(fire.find("default")->asNumber(), 650);
    EXPECT_EQ(fire.find("range")->items()[0].asNumber(), 0);
}

// A declared range that its own default breaks would refuse every scene that leaves the field alone
// once the generator writes defaults out.
TEST(TypeSchema, EveryDefaultLiesInItsDeclaredRange) {
    std::unique_ptr<Engine> eOwner = withTestClasses();
    Engine& e = *eOwner;
    const Value schema = typeSchema(e.components());
    for (const ComponentType* t : e.components().all())
        for (auto& f : t->fields) {
            if (!f->range) continue;
            const Value* fields = component(schema, t->name)->find("fields");
            EXPECT_EQ(f->checkRange(*entry(*fields, f->name)->find("default")), "")
                << t->name << "." << f->name;
        }
}

// Every component of the game and every field a scene sets says, in one line, what it is for:
// docs/COMPONENTS.md and the inspector show it. The message names each one that does not.
TEST(TypeSchema, EveryGameComponentAndFieldSaysWhatItIsInOneLine) {
    std::unique_ptr<Engine> eOwner = withGame();
    Engine& e = *eOwner;
    std::string missing, multiline;
    for (const ComponentType* t : e.components().all()) {
        auto check = [&](const std::string& about, const std::string& what) {
            if (about.empty()) missing += " " + what;
            if (about.find('\n') != std::string::npos) multiline += " " + what;
        };
        check(t->about, t->name + " (t.about)");
        for (auto& f : t->fields) check(f->about, t->name + "." + f->name);
    }
    EXPECT_EQ(missing, "") << "these have no .about(\"...\")";
    EXPECT_EQ(multiline, "") << "these say it in more than one line";
}

// A component's section: what it is, a row a field (required ones marked, ranges open or
// closed, empty references as none) and its operations.
TEST(TypeSchema, MarkdownHasASectionPerComponentWithItsFieldTable) {
    std::unique_ptr<Engine> eOwner = withTestClasses();
    Engine& e = *eOwner;
    const std::string md = typeSchemaMarkdown(e.components());
    EXPECT_EQ(md.rfind("# Components\n", 0), 0u);
    EXPECT_NE(md.find("[TestRanged](#testranged)"), std::string::npos);
    const std::string ranged = "\n## TestRanged\n\n"
                               "| Field | Type | Default | Range | Unit | Description |\n"
                               "|---|---|---|---|---|---|\n"
                               "| `power` | number | `40` | 0 to 100 | N | how hard it pushes |\n"
                               "| `count` | integer | `3` | 1 or more |  |  |\n"
                               "| `offsets` | array of 3-vector | `[]` | -10 to 10 |  |  |\n"
                               "| `label` | string | `\"none\"` |  |  | shown to nobody |\n"
                               "\nOperations: `boost` (number).\n";
    EXPECT_NE(md.find(ranged), std::string::npos) << md.substr(md.find("## TestRanged"), 600);
    EXPECT_NE(md.find("| `recorder` | component, required | none |"), std::string::npos);
    EXPECT_NE(md.find("`Blink` (timed routine)"), std::string::npos);
    // Fire says what it is under its heading, as a sentence.
    std::string fire = e.components().find("Fire")->about;
    fire[0] = char(std::toupper(static_cast<unsigned char>(fire[0])));
    EXPECT_NE(md.find("\n## Fire\n\n" + fire + ".\n"), std::string::npos);
}

TEST(TypeSchema, TheExecutablePrintsTheSchemaOfWhatItRegisters) {
    std::unique_ptr<Engine> eOwner = withTestClasses();
    Engine& e = *eOwner;
    char tmpl[] = "/tmp/salvo-types-XXXXXX";
    const std::filesystem::path dir = mkdtemp(tmpl);
    testproc::RunResult r = testproc::runSalvo({"--types"}, dir);
    std::filesystem::remove_all(dir);
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string mine = typeSchemaJson(e.components());
    for (const char* name : {"Fire", "TargetBunker", "RigidBody", "UiButton"}) {
        const std::string block = blockOf(mine, name);
        ASSERT_FALSE(block.empty()) << name;
        EXPECT_EQ(blockOf(r.out, name), block) << name;
    }
    EXPECT_NE(r.out.find("\"unit\": \"N\""), std::string::npos);
    EXPECT_EQ(r.out.find("TestRanged"), std::string::npos); // the tests' own components are not the game's
}
