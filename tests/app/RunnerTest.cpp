// The salvo executable as a user runs it: options, exit codes, dumps, determinism.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

struct RunResult {
    int status = -1;
    std::string out, err;
};

std::string slurp(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

class RunnerTest : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/salvo-runner-XXXXXX";
        dir_ = mkdtemp(tmpl);
    }
    void TearDown() override { fs::remove_all(dir_); }

    RunResult salvo(std::vector<std::string> args) {
        std::vector<std::string> all{SALVO_BINARY};
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (auto& a : all) argv.push_back(a.data());
        argv.push_back(nullptr);
        std::string outPath = (dir_ / "stdout").string(), errPath = (dir_ / "stderr").string();
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_addopen(&fa, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&fa, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        pid_t pid;
        RunResult r;
        if (posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), environ) == 0) {
            int st = 0;
            waitpid(pid, &st, 0);
            r.status = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
        }
        posix_spawn_file_actions_destroy(&fa);
        r.out = slurp(outPath);
        r.err = slurp(errPath);
        return r;
    }
    std::string path(const char* name) const { return (dir_ / name).string(); }
    std::string prefs() const { return path("prefs.db"); }

    fs::path dir_;
};

TEST_F(RunnerTest, HeadlessRunWritesTheFinalSceneAsJson) {
    RunResult r = salvo({"--headless", "--scene", "EngineCheck", "--frames", "600", "--prefs", prefs(), "--dump", path("out.json")});
    ASSERT_EQ(r.status, 0) << r.err;
    std::string dump = slurp(path("out.json"));
    EXPECT_NE(dump.find("\"scene\": \"EngineCheck\""), std::string::npos);
    EXPECT_NE(dump.find("\"frame\": 600"), std::string::npos);
    EXPECT_NE(dump.find("\"path\": \"Turntable/Marker A\""), std::string::npos);
    EXPECT_NE(dump.find("\"type\": \"Spinner\""), std::string::npos);
    EXPECT_NE(r.err.find("ran 600 frames"), std::string::npos) << r.err;
}

TEST_F(RunnerTest, SameSeedAndScriptGiveTheSameRun) {
    std::ofstream(path("in.txt")) << "0.25 click Canvas/ReverseButton\n1.5 click Canvas/ReverseButton\n2 key escape\n";
    for (const char* name : {"a.json", "b.json"}) {
        RunResult r = salvo({"--headless", "--scene", "enginecheck", "--seconds", "3", "--seed", "42", "--input", path("in.txt"),
                       "--prefs", prefs(), "--dump", path(name)});
        ASSERT_EQ(r.status, 0) << r.err;
    }
    std::string a = slurp(path("a.json"));
    EXPECT_FALSE(a.empty());
    EXPECT_EQ(a, slurp(path("b.json")));
    EXPECT_NE(a.find("\"reversals\": 2"), std::string::npos); // both scripted clicks reached the button
}

TEST_F(RunnerTest, BadCommandLinesSayWhatIsWrong) {
    std::ofstream(path("bad.txt")) << "0.5 key escape\n1.0 key nosuchkey\n";
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string message;
    };
    const std::vector<Case> cases = {
        {{"--frames", "ten"}, 2, "--frames needs a whole number"},
        {{"--bogus"}, 2, "unknown option \"--bogus\""},
        {{"--frames", "1", "--seconds", "1"}, 2, "not both"},
        {{"--headless", "--input", path("bad.txt"), "--prefs", prefs()}, 2, "bad.txt:2:9:"},
        {{"--headless", "--scene", "NoSuchScene", "--prefs", prefs()}, 1, "no scene named \"NoSuchScene\""},
    };
    for (const Case& c : cases) {
        RunResult r = salvo(c.args);
        EXPECT_EQ(r.status, c.status) << c.message;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
    RunResult help = salvo({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("--dump FILE"), std::string::npos);
}

TEST_F(RunnerTest, ProfileReportsEachPhaseAndTheAllocationsOfASteadyFrame) {
    RunResult r = salvo({"--headless", "--scene", "EngineCheck", "--frames", "200", "--prefs", prefs(), "--profile"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("profile: scene \"EngineCheck\", 140 steady frames"), std::string::npos) << r.out;
    for (const char* phase : {"physics step", "frame ticks", "delayed calls and routines", "gui passes", "whole frame"})
        EXPECT_NE(r.out.find(phase), std::string::npos) << phase;
    EXPECT_NE(r.out.find("heap allocations"), std::string::npos);
}

TEST_F(RunnerTest, PrefsCommandEditsTheStoreTheGameReads) {
    ASSERT_EQ(salvo({"prefs", "set", "cash", "1500", "--prefs", prefs()}).status, 0);
    RunResult get = salvo({"prefs", "get", "cash", "--prefs", prefs()});
    EXPECT_EQ(get.status, 0);
    EXPECT_EQ(get.out, "1500\n");
}

} // namespace
