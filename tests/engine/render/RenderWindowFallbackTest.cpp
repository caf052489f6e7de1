// The game asked for a window where there is no display: it runs headless, says so once,
// and refuses a screenshot it cannot take only when it was told to run headless.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/SalvoProcess.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

using testproc::RunResult;

// Runs the salvo binary with no display in its environment.
RunResult salvoWithoutDisplay(std::vector<std::string> args, const fs::path& dir) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        std::string v = *e;
        if (v.rfind("DISPLAY=", 0) == 0 || v.rfind("WAYLAND_DISPLAY=", 0) == 0 ||
            v.rfind("SDL_VIDEODRIVER=", 0) == 0)
            continue;
        env.push_back(v);
    }
    env.push_back("SDL_AUDIODRIVER=dummy");
    std::vector<char*> envp;
    for (auto& v : env) envp.push_back(v.data());
    envp.push_back(nullptr);
    return testproc::runSalvo(std::move(args), dir, envp.data());
}

// Counts lines, not occurrences: a line that holds the part twice adds one.
int linesWith(const std::string& text, const std::string& part) {
    int n = 0;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) n += line.find(part) != std::string::npos;
    return n;
}

struct RenderWindowFallback : ::testing::Test {
    fs::path dir;
    void SetUp() override {
        // mkdtemp writes the unique name over the X's, so this must be a writable array and not a
        // pointer to a literal.
        char tmpl[] = "/tmp/salvo-window-XXXXXX";
        dir = mkdtemp(tmpl);
    }
    void TearDown() override { fs::remove_all(dir); }
    // Kept inside the temporary directory, so every test starts with no saved preferences and
    // TearDown removes them.
    std::string prefs() const { return (dir / "prefs.db").string(); }
};

TEST_F(RenderWindowFallback, NoDisplayRunsHeadlessWithOneLogLine) {
    const RunResult r =
        salvoWithoutDisplay({"--scene", "RenderCheck", "--frames", "5", "--prefs", prefs()}, dir);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(linesWith(r.err, "running headless"), 1) << r.err;
    EXPECT_EQ(linesWith(r.err, "ran 5 frames"), 1) << r.err;
    EXPECT_EQ(linesWith(r.err, "window:"), 0) << "no window was kept" << r.err;
}

TEST_F(RenderWindowFallback, ScreenshotOfAHeadlessRunIsRefused) {
    const RunResult r = salvoWithoutDisplay({"--headless", "--scene", "RenderCheck", "--frames", "2",
                                             "--screenshot", (dir / "x.png").string(), "--prefs", prefs()},
                                            dir);
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("--screenshot needs a window"), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(dir / "x.png"));
}

} // namespace
