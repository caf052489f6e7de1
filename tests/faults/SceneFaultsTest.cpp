// Broken scene and template files, written into a scratch assets folder: each is refused with
// one line naming the file, the object and the field, and the running scene carries on.
// Also the names and links that must never lead out of the folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <unistd.h>

#include "engine/core/DataTypes.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/scene/Assets.h"
#include "engine/scene/SceneManager.h"
#include "tests/engine/TestComponents.h"
#include "tests/support/Scratch.h"
#include "tests/support/TestEngines.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

using testproc::ScratchDir;

// Creates missing parent folders, so callers can write files in any order. The temporary stream
// closes at the end of its statement, so the text is on disk before the caller goes on. Binary
// mode keeps the bytes as given.
void write(const fs::path& path, std::string_view text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// Twins are fine as long as no reference needs to tell them apart; so are two components of a
// type on a plain object (a copy's list may name a type once only).
constexpr const char* kHome = R"({"objects": [
    {"name": "Home", "components": [{"type": "TestRecorder"}, {"type": "TestFields", "target": "Twin/Only"}]},
    {"name": "Twin", "children": [{"name": "Only"}, {"name": "Tree"}, {"name": "Tree"}]},
    {"name": "Twin", "components": [{"type": "TestFields", "speed": 1}, {"type": "TestFields", "speed": 2}]}
]})";
// Plain enough that it would load if the loader let it through.
constexpr const char* kHarmless =
    R"({"objects": [{"name": "Bad", "components": [{"type": "TestRecorder"}]}]})";

// One scene that has to be refused, with the fragments its single log line must contain.
struct Broken {
    const char* scene;
    // Null when the scene has no file of its own to write, because SetUp puts a link in its place.
    const char* text;
    std::vector<std::string> says; // besides the file named by `file`
    const char* file = nullptr;    // relative to assets; the scene's own file when null
};

// Templates the broken scenes copy.
const std::pair<const char*, const char*> kTemplates[] = {
    {"Good", R"({"name": "Good", "components": [{"type": "TestFields"}], "children": [{"name": "Arm"}]})"},
    {"CycleA", R"({"name": "A", "children": [{"template": "CycleB"}]})"},
    {"CycleB", R"({"name": "B", "children": [{"template": "CycleA"}]})"},
    {"Malformed", R"({"name": "M", "children": [)"},
    {"WrongField",
     R"({"name": "W", "children": [{"name": "Arm", "components": [{"type": "TestFields", "sped": 1}]}]})"},
    {"WrongType", R"({"name": "W", "components": [{"type": "TestFields", "flag": "yes"}]})"},
    {"UnknownType", R"({"name": "U", "components": [{"type": "TestNoSuchType"}]})"},
    {"Dangling", R"({"name": "D", "components": [{"type": "TestFields", "target": "Arm/Nowhere"}],
                     "children": [{"name": "Arm"}]})"},
    {"NeedsMissing", R"({"name": "N", "children": [{"template": "TestNoSuchTemplate"}]})"},
    {"TwiceField",
     R"({"name": "T", "children": [{"name": "Arm", "components": [{"type": "TestFields", "count": 1, "count": 2}]}]})"},
    {"Twins", R"({"name": "T", "components": [{"type": "TestFields", "target": "Arm/Hand"}],
                  "children": [{"name": "Arm", "children": [{"name": "Hand"}]}, {"name": "Arm", "children": [{"name": "Hand"}]}]})"},
};

const Broken kBroken[] = {
    {"HugeNumber",
     R"({"objects": [{"name": "Bad", "components": [{"type": "TestFields", "speed": 1e999}]}]})",
     {"malformed JSON", "number overflow"}},
    {"TruncatedJson",
     R"({"objects": [{"name": "Bad", "components": [)",
     {"malformed JSON", "line 1, column"}},
    {"NotAnObject", R"([1, 2, 3])", {}},
    {"TemplateCycle",
     R"({"objects": [{"name": "Box", "children": [{"template": "CycleA", "name": "Bad"}]}]})",
     {"object \"Box/Bad\"", "\"CycleA\"", "nest"}},
    {"MalformedTemplate",
     R"({"objects": [{"template": "Malformed", "name": "Bad"}]})",
     {"object \"Bad\"", "malformed JSON"},
     "templates/Malformed.json"},
    {"TemplateUnknownField",
     R"({"objects": [{"template": "WrongField", "name": "Bad"}]})",
     {"object \"Bad\"", "object \"W/Arm\"", "TestFields", "unknown field \"sped\""},
     "templates/WrongField.json"},
    {"TemplateWrongType",
     R"({"objects": [{"template": "WrongType", "name": "Bad"}]})",
     {"object \"Bad\"", "field \"flag\""},
     "templates/WrongType.json"},
    {"TemplateUnknownType",
     R"({"objects": [{"template": "UnknownType", "name": "Bad"}]})",
     {"object \"Bad\"", "\"TestNoSuchType\""},
     "templates/UnknownType.json"},
    {"TemplateDanglingRef",
     R"({"objects": [{"template": "Dangling", "name": "Bad"}]})",
     {"object \"Bad\"", "field \"target\"", "\"Arm/Nowhere\""},
     "templates/Dangling.json"},
    {"TemplateNeedsMissing",
     R"({"objects": [{"template": "NeedsMissing", "name": "Bad"}]})",
     {"object \"Bad\"", "\"TestNoSuchTemplate\""},
     "templates/NeedsMissing.json"},
    {"CopyWrongType",
     R"({"objects": [{"template": "Good", "name": "Bad", "components": [{"type": "TestFields", "count": "three"}]}]})",
     {"object \"Bad\"", "field \"count\"", "integer"}},
    {"OverrideOfMissingChild",
     R"({"objects": [{"template": "Good", "name": "Bad", "overrides": {"Leg": [{"type": "TestFields"}]}}]})",
     {"object \"Bad\"", "\"Leg\""}},
    {"CopyRefToMissing",
     R"({"objects": [{"template": "Good", "name": "Bad", "overrides": {"Arm": [{"type": "TestFields", "target": "Bad/Leg"}]}}]})",
     {"object \"Bad/Arm\"", "field \"target\"", "\"Bad/Leg\""}},
    {"AmbiguousRef",
     R"({"objects": [{"name": "Twin"}, {"name": "Twin"}, {"name": "Bad", "components": [{"type": "TestFields", "target": "Twin"}]}]})",
     {"object \"Bad\"", "field \"target\"", "\"Twin\" names more than one object"}},
    {"TemplateAmbiguousRef",
     R"({"objects": [{"template": "Twins", "name": "Bad"}]})",
     {"object \"Bad\"", "field \"target\"", "\"Arm/Hand\" names more than one object"},
     "templates/Twins.json"},
    // A key written twice: JSON lets the last one win without a word; the loader names it.
    {"TwiceField",
     R"({"objects": [{"name": "Controller", "components": [{"type": "TestFields", "speed": 1, "speed": 650}]}]})",
     {": object \"Controller\": component \"TestFields\": field \"speed\" is written twice"}},
    {"TwiceObjectKey",
     R"({"objects": [{"name": "Box", "children": [{"name": "Bad", "tag": "Enemy", "tag": "Player"}]}]})",
     {": object \"Box/Bad\": \"tag\" is written twice"}},
    {"TwiceType",
     R"({"objects": [{"name": "Bad", "components": [{"type": "TestFields", "type": "TestRecorder"}]}]})",
     {": object \"Bad\": component \"TestRecorder\": \"type\" is written twice"}},
    {"TwiceInAValue",
     R"({"objects": [{"name": "Bad", "components": [{"type": "TestFields", "speed": {"a": 1, "a": 2}}]}]})",
     {": object \"Bad\": component \"TestFields\": field \"speed\": \"a\" is written twice"}},
    {"TwiceObjects",
     R"({"objects": [{"name": "Bad"}], "objects": [{"name": "Bad"}]})",
     {": \"objects\" is written twice"}},
    {"TwiceComponentOfCopy",
     R"({"objects": [{"template": "Good", "name": "Bad", "components": [{"type": "TestFields", "count": 1}, {"type": "TestFields", "count": 2}]}]})",
     {": object \"Bad\": component \"TestFields\" is written twice"}},
    {"TwiceOverride",
     R"({"objects": [{"template": "Good", "name": "Bad", "overrides": {"Arm": [{"type": "TestFields"}], "Arm": [{"type": "TestRecorder"}]}}]})",
     {": object \"Bad\": \"overrides\": \"Arm\" is written twice"}},
    {"TwiceComponentInOverride",
     R"({"objects": [{"template": "Good", "name": "Bad", "overrides": {"Arm": [{"type": "TestFields"}, {"type": "TestFields"}]}}]})",
     {": object \"Bad/Arm\": component \"TestFields\" is written twice"}},
    {"TemplateTwiceField",
     R"({"objects": [{"template": "TwiceField", "name": "Bad"}]})",
     {"object \"Bad\"", ": object \"T/Arm\": component \"TestFields\": field \"count\" is written twice"},
     "templates/TwiceField.json"},
    // Files that are fine in themselves but reached through links that lead out of the folder.
    {"LinkedOut", nullptr, {"a link leads outside"}},
    {"CopiesLinkedOut",
     R"({"objects": [{"template": "Outside", "name": "Bad"}]})",
     {"object \"Bad\"", "a link leads outside"},
     "templates/Outside.json"},
};

class SceneFaults : public ::testing::Test {
protected:
    void SetUp() override {
        const fs::path assets = dir.path() / "assets";
        std::string list = R"({"scenes": ["Home")";
        write(assets / "scenes/Home.json", kHome);
        for (const Broken& b : kBroken) {
            list += std::string(", \"") + b.scene + "\"";
            if (b.text) write(assets / "scenes" / (std::string(b.scene) + ".json"), b.text);
        }
        write(assets / "build.json", list + "]}");
        for (auto& [name, text] : kTemplates)
            write(assets / "templates" / (std::string(name) + ".json"), text);

        write(dir.path() / "outside/LinkedOut.json", kHarmless);
        write(dir.path() / "outside/Outside.json", R"({"name": "Outside"})");
        fs::create_symlink(dir.path() / "outside/LinkedOut.json", assets / "scenes/LinkedOut.json");
        fs::create_symlink("../../outside/Outside.json", assets / "templates/Outside.json");

        e = withGame(
            {.seed = 1, .assetsDir = assets.string(), .components = {enginetest::registerTestComponents}});
        ASSERT_EQ(e->scenes().loadBuildList(), "");
        ASSERT_EQ(e->scenes().loadNow("Home"), "");
        ASSERT_EQ(e->world().findByName("Home")->getComponent<enginetest::TestFields>()->target.get(),
                  e->world().findByPath("Twin/Only"));
        e->frame(0.02);
        enginetest::journal().clear();
    }
    void TearDown() override { e.reset(); }

    // Declared before the engine so that it is destroyed after it.
    ScratchDir dir;
    std::unique_ptr<Engine> e;
};

TEST_F(SceneFaults, ABrokenFileIsRefusedWithOneLineAndTheRunningSceneCarriesOn) {
    for (const Broken& b : kBroken) {
        for (bool async : {false, true}) {
            SCOPED_TRACE(std::string(b.scene) + (async ? " (async)" : ""));
            ObjectRef home = e->world().findByName("Home");
            ASSERT_TRUE(home.exists());
            const std::size_t count = e->world().objectCount();
            LogCapture log;
            std::shared_ptr<SceneLoad> op;
            if (async)
                op = e->scenes().loadAsync(b.scene);
            else
                e->scenes().load(b.scene);
            for (int i = 0; i < 4; ++i) e->frame(0.02);

            ASSERT_EQ(log.lines().size(), 1u);
            const std::string& line = log.lines()[0];
            const std::string file =
                (dir.path() / "assets" / (b.file ? b.file : std::string("scenes/") + b.scene + ".json"))
                    .string();
            EXPECT_NE(line.find(file), std::string::npos) << line;
            for (const std::string& part : b.says) EXPECT_NE(line.find(part), std::string::npos) << line;
            if (op) {
                EXPECT_TRUE(op->failed());
            }

            EXPECT_EQ(e->scenes().currentName(), "Home");
            EXPECT_TRUE(home.exists());
            EXPECT_EQ(e->world().objectCount(), count);
            EXPECT_EQ(e->world().findByName("Bad"), nullptr);
            const auto lines = enginetest::takeJournal();
            EXPECT_EQ(std::count(lines.begin(), lines.end(), "Home:onFrame"), 4);
            EXPECT_EQ(std::count(lines.begin(), lines.end(), "Bad:onCreate"), 0);
        }
    }
}

TEST(AssetNames, NamesAndLinksThatLeaveTheFolderAreRefused) {
    ScratchDir dir;
    const fs::path assets = dir.path() / "assets";
    write(assets / "scenes/Home.json", kHome);
    write(dir.path() / "outside/secret.json", kHarmless);
    fs::create_symlink(dir.path() / "outside/secret.json", assets / "scenes/Abs.json");
    fs::create_symlink("../../outside/secret.json", assets / "scenes/Up.json");
    fs::create_symlink("../outside", assets / "linked");
    fs::create_symlink("Home.json", assets / "scenes/Alias.json"); // stays inside: fine
    fs::create_symlink("scenes", assets / "scenes2");
    // The folder itself may be reached through a link.
    fs::create_symlink(assets, dir.path() / "assets-link");

    struct Case {
        std::string name;
        bool usable;
    };
    const Case cases[] = {
        {"scenes/Home.json", true},
        {"scenes/Alias.json", true},
        {"scenes2/Home.json", true},
        {"scenes/Abs.json", false},
        {"scenes/Up.json", false},
        {"linked/secret.json", false},
        {"..", false},
        {"../outside/secret.json", false},
        {"scenes/../scenes/Home.json", false},
        {"./scenes/Home.json", false},
        {"/etc/passwd", false},
        {(assets / "scenes/Home.json").string(), false},
        {"scenes\\Home.json", false},
        {std::string("scenes/Home.json\0.txt", 21), false},
        {"scenes//Home.json", false},
        {"scenes/", false},
        {"", false},
    };
    for (const std::string& root :
         {assets.string(), assets.string() + "/", (dir.path() / "assets-link").string()}) {
        Assets a(root);
        for (const Case& c : cases) {
            SCOPED_TRACE("\"" + c.name + "\" under " + root);
            std::string text;
            const std::string err = a.readText(c.name, text);
            EXPECT_EQ(err.empty(), c.usable) << err;
            EXPECT_EQ(a.pathOf(c.name).empty(), !c.usable);
            EXPECT_EQ(a.exists(c.name), c.usable);
            if (c.usable) {
                EXPECT_EQ(text, kHome);
            }
            if (!c.usable) {
                EXPECT_NE(a.checkAsset(AssetKind::Sound, c.name), "");
            }
        }
    }
}

TEST(AssetNames, ABuildListWithAnUnsafeSceneNameIsRefused) {
    for (const char* name : {"..", "../Home", "/tmp/Home", "sub/Home", "a\\\\b", "Ho\\u0000me", ""}) {
        SCOPED_TRACE(name);
        ScratchDir dir;
        write(dir.path() / "build.json", std::string(R"({"scenes": ["Home", ")") + name + "\"]}");
        write(dir.path() / "scenes/Home.json", kHome);
        std::unique_ptr<Engine> eOwner = withGame({.seed = 1, .assetsDir = dir.path().string()});
        Engine& e = *eOwner;
        const std::string err = e.scenes().loadBuildList();
        EXPECT_NE(err.find((dir.path() / "build.json").string()), std::string::npos) << err;
        EXPECT_NE(err.find("scene name"), std::string::npos) << err;
        EXPECT_EQ(e.scenes().buildIndexOf("Home"), -1); // nothing of the refused list is used
    }
}

TEST(AssetNames, ABuildListThatNamesASceneTwiceIsRefused) {
    const std::pair<const char*, const char*> cases[] = {
        {R"({"scenes": ["Home", "Home"]})", "scene \"Home\" is listed twice"},
        {R"({"scenes": ["Home", "HOME"]})", "scene \"HOME\" is listed twice (first as \"Home\")"},
        {R"({"scenes": ["Other"], "scenes": ["Home"]})", "\"scenes\" is written twice"},
    };
    for (auto& [list, says] : cases) {
        SCOPED_TRACE(list);
        ScratchDir dir;
        write(dir.path() / "build.json", list);
        write(dir.path() / "scenes/Home.json", kHome);
        std::unique_ptr<Engine> eOwner = withGame({.seed = 1, .assetsDir = dir.path().string()});
        Engine& e = *eOwner;
        const std::string err = e.scenes().loadBuildList();
        EXPECT_EQ(err, (dir.path() / "build.json").string() + ": " + says);
        EXPECT_EQ(e.scenes().buildIndexOf("Home"), -1);
    }
}

} // namespace
