#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/ComponentType.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/prefs/Preferences.h"
#include "engine/render/Light.h"
#include "engine/scene/SceneDump.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/SceneSave.h"
#include "tests/support/TestEngines.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// Binary mode keeps line endings as they are, so comparing two results compares the files byte for
// byte. A file that does not open reads as an empty string.
std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The game's assets, copied: saving writes over the scene files.
class SceneSaveTest : public ::testing::Test {
protected:
    fs::path dir;
    void SetUp() override {
        char tmpl[] = "/tmp/salvo-save-XXXXXX";
        dir = mkdtemp(tmpl);
        fs::copy(std::string(SALVO_SOURCE_DIR) + "/assets", dir, fs::copy_options::recursive);
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path sceneFile(const std::string& scene) const { return dir / "scenes" / (scene + ".json"); }

    std::unique_ptr<Engine> open(const std::string& scene) {
        auto e = withGame({.assetsDir = dir.string()});
        EXPECT_EQ(e->scenes().loadBuildList(), "");
        EXPECT_EQ(e->scenes().loadNow(scene), "") << scene;
        return e;
    }
    static std::string dump(Engine& e) {
        return dumpWorld(e.world(), {e.scenes().currentName(), e.scenes().currentIndex()});
    }

    // An edit as the inspector makes it.
    static void edit(Engine& e, const char* path, const char* type, const char* field, const Value& v) {
        // An ASSERT that fails here ends only this helper; the calling test goes on with its next
        // line.
        SceneObject* o = e.world().findByPath(path);
        ASSERT_NE(o, nullptr) << path;
        Component* c = o->getComponent(*e.components().find(type));
        ASSERT_NE(c, nullptr) << path << " " << type;
        ASSERT_EQ(setField(*c, field, v), "") << path;
        // noteEdit is told which field of which component changed, not the new value; that is
        // already in the component by now.
        e.scenes().noteEdit(*c, field);
    }
};

Value vec3(double x, double y, double z) {
    return Value::array({Value::number(x), Value::number(y), Value::number(z)});
}

} // namespace

TEST_F(SceneSaveTest, EveryGameSceneSavedWithoutEditsLoadsToTheSameDump) {
    const std::vector<std::string> generated = {
        "Boot",          "Splash",        "MainMenu",      "StoreController", "Levels",
        "rocketsScene1", "rocketsScene2", "rocketsScene3", "rocketsScene4"};
    for (const char* scene :
         {"Boot", "Splash", "MainMenu", "StoreController", "Levels", "rocketsScene1", "rocketsScene2",
          "rocketsScene3", "rocketsScene4", "EngineCheck", "AdsCheck", "RenderCheck", "firingrange"}) {
        const std::string original = slurp(sceneFile(scene));
        std::string before;
        open(scene); // once-per-program start-up work (the adverts) done, as for the load after the save
        {
            auto e = open(scene);
            before = dump(*e);
            ASSERT_EQ(saveScene(*e), "") << scene;
        }
        // Laid out as the generator lays out its files: a save without edits changes no byte.
        if (std::find(generated.begin(), generated.end(), scene) != generated.end()) {
            EXPECT_EQ(slurp(sceneFile(scene)), original) << scene;
        }
        EXPECT_EQ(dump(*open(scene)), before) << scene;
    }
}

TEST_F(SceneSaveTest, EditsOnPlainObjectsTemplateCopiesAndTheirInsidesSurviveARoundTrip) {
    std::string edited;
    {
        auto e = open("rocketsScene1");
        edit(*e, "Sun", "Light", "intensity", Value::number(1.5)); // set in the file already
        edit(*e, "ActionCam", "SmoothFollow", "distance",
             Value::number(14));                                          // a copy's root, from its template
        edit(*e, "Trench 1/Top", "MeshRenderer", "color", vec3(1, 0, 0)); // inside a copy: an override
        edit(*e, "Trench 1/Top", "MeshRenderer", "castShadows", Value::boolean(true));
        edited = dump(*e);
        ASSERT_EQ(saveScene(*e), "");
    }
    auto again = open("rocketsScene1");
    EXPECT_EQ(again->world().findByPath("Sun")->getComponent<Light>()->intensity, 1.5f);
    EXPECT_EQ(dump(*again), edited);
    const std::string text = slurp(sceneFile("rocketsScene1"));
    EXPECT_NE(text.find("\"overrides\": {\"Top\": [{\"type\": \"MeshRenderer\", \"color\": [1.0, 0.0, 0.0], "
                        "\"castShadows\": true}]}"),
              std::string::npos);
}

TEST_F(SceneSaveTest, AnEditTheFileCannotHoldRefusesTheSaveAndLeavesTheFile) {
    const std::string original = slurp(sceneFile("rocketsScene1"));
    {
        auto e = open("rocketsScene1");
        // This edit could be saved on its own. It is here to show that one edit that cannot be
        // held stops the whole save: the Sun's new value must not reach the file either.
        edit(*e, "Sun", "Light", "intensity", Value::number(1.5));
        // Three top-level copies share the name "TargetBunker": a path cannot say which.
        edit(*e, "TargetBunker", "TargetBunker", "BunkerHealthRegen", Value::number(1));
        std::string err = saveScene(*e);
        EXPECT_NE(err.find("rocketsScene1.json: object \"TargetBunker\": component \"TargetBunker\": field "
                           "\"BunkerHealthRegen\": \"TargetBunker\" names more than one object"),
                  std::string::npos)
            << err;
    }
    {
        auto e = open("rocketsScene1");
        // An object created while running has no entry in the scene file for its edit to go to.
        SceneObject& made = e->world().createObject("MadeInPlay");
        Light& l = made.addComponent<Light>();
        ASSERT_EQ(setField(l, "intensity", Value::number(2)), "");
        e->scenes().noteEdit(l, "intensity");
        EXPECT_NE(saveScene(*e).find("\"MadeInPlay\" is not an object of the scene file"), std::string::npos);
    }
    EXPECT_EQ(slurp(sceneFile("rocketsScene1")), original);
}

TEST_F(SceneSaveTest, AFailedWriteLeavesTheOldFile) {
    auto e = withGame({.assetsDir = dir.string()});
    ASSERT_EQ(e->scenes().loadBuildList(), "");
    EXPECT_EQ(saveScene(*e), "no scene is open");
    ASSERT_EQ(e->scenes().loadNow("MainMenu"), "");
    const std::string original = slurp(sceneFile("MainMenu"));
    // The disk fills up while the file is written.
    const pid_t pid = fork();
    if (pid == 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{64, 64};
        setrlimit(RLIMIT_FSIZE, &limit);
        _exit(saveScene(*e).find("cannot be written: File too large") != std::string::npos ? 0 : 1);
    }
    int st = 0;
    waitpid(pid, &st, 0);
    EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0);
    EXPECT_EQ(slurp(sceneFile("MainMenu")), original);
}
