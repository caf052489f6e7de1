// Every command-line outcome as a user or a script sees it: the exit status, one clear line
// on stderr, and nothing half-written left behind.
#include <gtest/gtest.h>

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/SalvoProcess.h"
#include "tests/support/Scratch.h"

namespace {

namespace fs = std::filesystem;

using testproc::RunResult;
using testproc::slurp;

class CommandLineTest : public ::testing::Test {
protected:
    RunResult salvo(std::vector<std::string> args) { return testproc::runSalvo(std::move(args), dir_); }
    std::string path(const std::string& name) const { return (dir_ / name).string(); }
    std::string prefs() const { return path("prefs.db"); }
    // The files the runs wrote besides their output streams.
    std::vector<std::string> leftovers() const {
        std::vector<std::string> out;
        for (const auto& f : fs::directory_iterator(dir_)) {
            const std::string name = f.path().filename().string();
            if (name != "stdout" && name != "stderr" && name.find(".db") == std::string::npos &&
                !keep_.count(name))
                out.push_back(name);
        }
        return out;
    }
    void keep(const std::string& name) { keep_.insert(name); }

    testproc::ScratchDir scratch_{"salvo-cli"};
    // Refers into scratch_, so scratch_ must stay declared above it: members are initialised in
    // declaration order.
    const fs::path& dir_ = scratch_.path();
    std::set<std::string> keep_;
};

// Returns the matching lines without their newline. With the prefix "salvo", the text "salvo:
// a\nnote\n" gives just "salvo: a".
std::vector<std::string> linesStartingWith(const std::string& text, const std::string& prefix) {
    std::vector<std::string> out;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t nl = text.find('\n', at);
        // A last line with no newline still counts; at then lands one past the end and the loop
        // stops.
        if (nl == std::string::npos) nl = text.size();
        if (text.compare(at, prefix.size(), prefix) == 0) out.push_back(text.substr(at, nl - at));
        at = nl + 1;
    }
    return out;
}

// Whether process `pid` has `file` open.
bool hasOpen(int pid, const fs::path& file) {
    std::error_code ec;
    for (const auto& fd : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ec))
        if (fs::read_symlink(fd.path(), ec) == file) return true;
    return false;
}

TEST_F(CommandLineTest, EveryRefusalIsOneLineAndLeavesNothingBehind) {
    std::ofstream(path("bad.txt")) << "0.5 key escape\n1.0 key nosuchkey\n";
    std::ofstream(path("escape.txt")) << "1 dump ../outside.json\n";
    std::ofstream(path("ok.txt")) << "0.1 key escape\n";
    // A script's times, frame times and keys are held to the command line's rules: none of
    // these may run for ever or reach the store.
    std::ofstream(path("late-stop.txt")) << "0 scene MainMenu\n0 seed 1\n99999999999 stop\n";
    std::ofstream(path("tiny-dt.txt")) << "0 scene MainMenu\n0 dt 0.000000001\n10 stop\n";
    std::ofstream(path("key.txt")) << "0 pref a=b 1\n";
    for (const char* f : {"late-stop.txt", "tiny-dt.txt", "key.txt"}) keep(f);
    keep("bad.txt");
    keep("escape.txt");
    keep("ok.txt");
    fs::create_directory(dir_ / "folder");
    keep("folder");
    ASSERT_EQ(mkfifo(path("pipe").c_str(), 0600), 0);
    keep("pipe");
    const std::string run1[] = {"--headless", "--prefs", prefs(), "--frames", "1"};
    auto withRun = [&](std::vector<std::string> args) {
        args.insert(args.begin(), std::begin(run1), std::end(run1));
        return args;
    };
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string message; // the one "salvo..." line contains it
    };
    const std::vector<Case> cases = {
        // Numbers: each range is checked before anything is computed from it.
        {{"--frames", "ten"}, 2, "--frames needs a whole number of frames from 0 to 1000000000"},
        {{"--frames", "-1"}, 2, "--frames needs a whole number"},
        {{"--frames", "1000000001"}, 2, "--frames needs a whole number"},
        {{"--frames", "99999999999999999999"}, 2, "--frames needs a whole number"},
        {{"--frames"}, 2, "--frames needs a whole number"},
        {{"--seconds", "1e19", "--dt", "1"}, 2, "--seconds needs a number of seconds from 0 to 1000000"},
        {{"--seconds", "-1"}, 2, "--seconds needs"},
        {{"--seconds", "nan"}, 2, "--seconds needs"},
        {{"--seconds", "inf"}, 2, "--seconds needs"},
        {{"--dt", "0"}, 2, "--dt needs a frame time in seconds from 0.0001 to 1"},
        {{"--dt", "1e-300", "--seconds", "1"}, 2, "--dt needs"},
        {{"--dt", "2"}, 2, "--dt needs"},
        {{"--seed", "-1"}, 2, "--seed needs a whole number"},
        {{"--seed", "18446744073709551616"}, 2, "--seed needs a whole number"},
        {{"--seed", "1.5"}, 2, "--seed needs a whole number"},
        {{"--frames", "1", "--seconds", "1"}, 2, "give --frames or --seconds, not both"},
        {{"--size", "10x10"}, 2, "--size needs WIDTHxHEIGHT in pixels, each from 64 to 16384"},
        {{"--size", "99999999999999999999x100"}, 2, "--size needs"},
        {{"--size", "wide"}, 2, "--size needs"},
        {{"--dpi", "1e308"}, 2, "--dpi needs a density from 50 to 2000"},
        {{"--dpi", "nan"}, 2, "--dpi needs"},
        // Names and paths.
        {{"--bogus"}, 2, "unknown option \"--bogus\""},
        {{"--scene", ""}, 2, "--scene needs a scene name"},
        {{"--until"}, 2, "--until needs a scene name"},
        {withRun({"--scene", "NoSuchScene"}), 2, "no scene named \"NoSuchScene\""},
        // A name from outside is shown escaped: one line, whatever it holds.
        {withRun({"--scene", "Main\nMenu\x1b[2J"}), 2, "no scene named \"Main\\nMenu\\x1b[2J\""},
        {{"--bogus\nline"}, 2, "unknown option \"--bogus\\nline\""},
        {withRun({"--assets", path("nothing-here")}), 1, "build.json: cannot be read"},
        {{"--dump", ""}, 2, "--dump needs a file path"},
        {{"--headless", "--screenshot", path("x.png")}, 2, "--screenshot needs a window"},
        // Input: special files are refused before a byte is read.
        {withRun({"--input", path("missing.txt")}), 2,
         "input script " + path("missing.txt") + ": cannot be read"},
        {withRun({"--input", path("folder")}), 2, "input script " + path("folder") + ": is a directory"},
        {withRun({"--input", "/dev/zero"}), 2, "input script /dev/zero: is a device, not a file"},
        {withRun({"--input", path("pipe")}), 2, "input script " + path("pipe") + ": is a pipe, not a file"},
        {withRun({"--input", path("bad.txt")}), 2, path("bad.txt") + ":2:9: expected a key name"},
        {withRun({"--input", path("escape.txt")}), 2, "expected a file name beside the script"},
        {withRun({"--input", path("late-stop.txt")}), 2, ":3:1: expected a time of at most 1000000 seconds"},
        {withRun({"--input", path("tiny-dt.txt")}), 2,
         ":2:6: expected a frame time in seconds (0.0001 to 1)"},
        {withRun({"--input", path("key.txt")}), 2,
         ":1:8: expected a preference key (a key cannot hold \"=\")"},
        // Adverts.
        {{"--ads", "bogus"}, 2, "--ads needs off, or fill=F,result=R,latency=S"},
        {{"--ads", "fill=2"}, 2, "--ads needs"},
        {{"--ads", "result=maybe"}, 2, "--ads needs"},
        {{"--ads", "latency=-1"}, 2, "--ads needs"},
        {{"--ads", "fill=1,fill=1"}, 2, "--ads needs"},
        {{"--ads", "fill=1,"}, 2, "--ads needs"},
        // Outputs that cannot be written: the run says so and exits 1; no file appears.
        {withRun({"--dump", path("no-folder/out.json")}), 1,
         path("no-folder/out.json") + ": cannot be written"},
        {withRun({"--dump", path("folder")}), 1, path("folder") + ": is a directory"},
        {withRun({"--dump", "/dev/null"}), 1, "/dev/null: is a device, not a file"},
        {withRun({"--record", path("no-folder/rec.txt")}), 1,
         path("no-folder/rec.txt") + ": cannot be written"},
        {withRun({"--input", path("ok.txt"), "--dump", path("pipe")}), 1, path("pipe") + ": is a pipe"},
        // The preferences command.
        {{"prefs"}, 2, "usage: salvo prefs"},
        {{"prefs", "set", "cash", "x", "--prefs", prefs()}, 2, "not an integer: 'x'"},
        {{"prefs", "set", "cash", "2147483648", "--prefs", prefs()}, 2, "value out of range"},
        {{"prefs", "set", "", "1", "--prefs", prefs()}, 2, "invalid key: a key cannot be empty"},
        {{"prefs", "set", "a=b", "1", "--prefs", prefs()}, 2, "invalid key: a key cannot hold \"=\""},
        {{"prefs", "set", "a\nb", "1", "--prefs", prefs()}, 2, "invalid key: a key cannot hold a line break"},
        {{"prefs", "set", "a\x1b[2J", "1", "--prefs", prefs()},
         2,
         "invalid key: a key cannot hold a line break"},
        {{"prefs", "set", "caf\xe9", "1", "--prefs", prefs()}, 2, "invalid key: a key must be UTF-8 text"},
        {{"prefs", "get", "a\nb", "--prefs", prefs()}, 1, "no such key: a\\nb"},
        {{"prefs", "get", "nope", "--prefs", prefs()}, 1, "no such key: nope"},
        {{"prefs", "list", "--prefs", path("folder")},
         1,
         "cannot use the store " + path("folder") + ": is a directory"},
        {{"prefs", "set", "cash", "1", "--prefs", "/dev/null"},
         1,
         "cannot use the store /dev/null: is a device"},
        {{"prefs", "set", "cash", "1", "--prefs", path("pipe")}, 1, "is a pipe"},
        {{"prefs", "set", "cash", "1", "--prefs", "/proc/salvo/prefs.db"},
         1,
         "cannot use the store /proc/salvo/prefs.db"},
        {{"prefs", "list", "--verbose"}, 2, "unknown option \"--verbose\""},
    };
    ASSERT_EQ(salvo({"prefs", "set", "cash", "5", "--prefs", prefs()}).status, 0);
    for (const Case& c : cases) {
        std::string shown;
        for (auto& a : c.args) shown += "[" + a + "] ";
        SCOPED_TRACE(shown);
        RunResult r = salvo(c.args);
        EXPECT_EQ(r.status, c.status);
        const auto said = linesStartingWith(r.err, "salvo");
        ASSERT_EQ(said.size(), 1u) << r.err;
        EXPECT_NE(said[0].find(c.message), std::string::npos) << said[0];
        EXPECT_EQ(r.out, "");
        // A run refused at the start says only that.
        if (c.status == 2) {
            EXPECT_EQ(r.err, said[0] + "\n");
        }
        EXPECT_EQ(leftovers(), std::vector<std::string>{});
    }
    EXPECT_EQ(salvo({"prefs", "get", "cash", "--prefs", prefs()}).out, "5\n")
        << "no refused set changed the store";
    EXPECT_TRUE(fs::is_character_file("/dev/null"));
    EXPECT_TRUE(fs::is_fifo(path("pipe")));

    // And what goes right.
    for (const std::vector<std::string>& ok : {
             std::vector<std::string>{"--help"},
             std::vector<std::string>{"--headless", "--prefs", prefs(), "--seconds", "0.5", "--dt", "0.0001"},
             withRun({"--ads", "off"}),
             withRun({"--ads", "fill=0.5,result=finished,latency=0"}),
             withRun({"--seed", "18446744073709551615"}),
             withRun({"--input", path("ok.txt"), "--dump", path("ok.json")}),
         }) {
        RunResult r = salvo(ok);
        EXPECT_EQ(r.status, 0) << ok.back() << r.err;
        EXPECT_EQ(linesStartingWith(r.err, "salvo"), std::vector<std::string>{}) << r.err;
    }
    EXPECT_NE(slurp(path("ok.json")).find("\"scene\": \"Boot\""), std::string::npos);
}

// A shared replay writes its dumps in its own folder only: no link is followed out of it, and
// the script itself (by any name) is never written over.
TEST_F(CommandLineTest, ScriptDumpsStayInTheScriptsFolder) {
    fs::create_directories(dir_ / "play/real");
    fs::create_directories(dir_ / "elsewhere");
    std::ofstream(path("elsewhere/notes.txt")) << "keep";
    fs::create_directory_symlink("../elsewhere", dir_ / "play/sub");
    fs::create_symlink("../elsewhere/notes.txt", dir_ / "play/leaf.json");
    struct Case {
        std::string script, line; // the script's text; "" when its dump is written
    };
    const std::string play = path("play") + "/";
    const Case cases[] = {
        {"0 dump sub/notes.txt\n",
         play + "sub/notes.txt: cannot be written: \"sub\" is a link, which is not followed"},
        {"0 dump leaf.json\n", play + "leaf.json: cannot be written: it is a link, which is not followed"},
        {"0 dump r.txt\n", play + "r.txt: cannot be written: it is the script itself"},
        {"0 dump twin.txt\n", play + "twin.txt: cannot be written: it is the script itself"},
        {"0 dump real/out.json\n", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        std::ofstream(path("play/r.txt")) << c.script;
        fs::remove(path("play/twin.txt"));
        fs::create_hard_link(path("play/r.txt"), path("play/twin.txt"));
        RunResult r =
            salvo({"--headless", "--frames", "2", "--prefs", prefs(), "--input", path("play/r.txt")});
        const auto said = linesStartingWith(r.err, "salvo");
        if (c.line.empty()) {
            EXPECT_EQ(r.status, 0) << r.err;
            EXPECT_EQ(said, std::vector<std::string>{});
            EXPECT_NE(slurp(path("play/real/out.json")).find("\"scene\": \"Boot\""), std::string::npos);
        } else {
            EXPECT_EQ(r.status, 1);
            EXPECT_EQ(said, std::vector<std::string>{"salvo: " + c.line});
        }
        EXPECT_EQ(slurp(path("elsewhere/notes.txt")), "keep");
        EXPECT_EQ(slurp(path("play/r.txt")), c.script);
        EXPECT_TRUE(fs::is_symlink(dir_ / "play/leaf.json"));
    }
}

// Keys stored before they were checked (by an old replay, or by hand) are listed escaped, so
// no key can drive the terminal or read back as another line.
TEST_F(CommandLineTest, PrefsListShowsEveryKeyEscaped) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(prefs().c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db,
                           "CREATE TABLE prefs (key TEXT PRIMARY KEY, value INTEGER NOT NULL);"
                           "INSERT INTO prefs VALUES ('cash', 5), (char(27) || '[2Jred', 1),"
                           "('a' || char(10) || 'b=9', 2), ('back\\slash', 3), ('caf' || char(233), 4)",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    RunResult r = salvo({"prefs", "list", "--prefs", prefs()});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "\\x1b[2Jred=1\na\\nb=9=2\nback\\\\slash=3\ncaf\xc3\xa9=4\ncash=5\n");
}

// A full disk while the dump is written leaves the previous dump whole.
TEST_F(CommandLineTest, ADumpOntoAFullDiskKeepsThePreviousOne) {
    const std::vector<std::string> run = {"--headless", "--scene", "EngineCheck",   "--frames",
                                          "30",         "--ads",   "off",           "--prefs",
                                          prefs(),      "--dump",  path("out.json")};
    ASSERT_EQ(salvo(run).status, 0);
    const std::string before = slurp(path("out.json"));
    ASSERT_GT(before.size(), 4096u);
    const int pid = testproc::startSalvo(run, dir_, "full", 4096);
    RunResult r = testproc::waitSalvo(pid, dir_, "full");
    EXPECT_EQ(r.status, 1);
    const auto said = linesStartingWith(r.err, "salvo: ");
    ASSERT_EQ(said.size(), 1u) << r.err;
    EXPECT_EQ(said[0], "salvo: " + path("out.json") + ": cannot be written: File too large");
    EXPECT_EQ(slurp(path("out.json")), before);
    for (const auto& f : fs::directory_iterator(dir_))
        EXPECT_EQ(f.path().filename().string().find(".tmp"), std::string::npos) << f.path();
}

// `salvo prefs set` exits 0 exactly when the value was stored.
TEST_F(CommandLineTest, PrefsSetExitsWithWhetherTheValueWasStored) {
    ASSERT_EQ(salvo({"prefs", "set", "cash", "250", "--prefs", prefs()}).status, 0);
    {
        // A full disk: the store is held open elsewhere (so it opens), but no write has room.
        sqlite3* holder = nullptr;
        ASSERT_EQ(sqlite3_open(prefs().c_str(), &holder), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(holder, "SELECT * FROM prefs", nullptr, nullptr, nullptr), SQLITE_OK);
        for (int i = 0; i < 5; ++i) {
            const int pid = testproc::startSalvo(
                {"prefs", "set", "cash", std::to_string(i), "--prefs", prefs()}, dir_, "full", 1024);
            RunResult r = testproc::waitSalvo(pid, dir_, "full");
            EXPECT_EQ(r.status, 1);
            EXPECT_EQ(r.err.rfind("salvo prefs: could not save cash to " + prefs() + ": ", 0), 0u) << r.err;
            EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        }
        sqlite3_close(holder);
    }
    EXPECT_EQ(salvo({"prefs", "get", "cash", "--prefs", prefs()}).out, "250\n");

    // Eight writers at once, while another process holds the lock: each waits its turn, each
    // is stored, and none says otherwise. The lock is held until all eight have read the store
    // (so all are about to write), then for longer than a short wait would last: a writer that
    // gave up early would be refused for certain, not only on a slow day. It is let go at the
    // latest 1.2 s after the first writer read, so on a loaded machine, where the eight start
    // slowly, the first still has most of its 2 s for the queue behind the lock.
    std::vector<int> writers;
    {
        using Clock = std::chrono::steady_clock;
        testproc::StoreWriteLock other(prefs());
        ASSERT_TRUE(other.held());
        for (int i = 0; i < 8; ++i)
            writers.push_back(testproc::startSalvo(
                {"prefs", "set", "w" + std::to_string(i), std::to_string(i * 11), "--prefs", prefs()}, dir_,
                "w" + std::to_string(i)));
        const fs::path index = fs::canonical(prefs() + "-shm");
        std::optional<Clock::time_point> firstRead;
        std::vector<int> unread = writers;
        for (int polls = 0; !unread.empty() && polls < 20000; ++polls) {
            std::erase_if(unread, [&](int pid) { return hasOpen(pid, index); });
            if (!firstRead && unread.size() < writers.size()) firstRead = Clock::now();
            if (!unread.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_TRUE(unread.empty()) << "writer " << unread.front() << " never read the store";
        const Clock::time_point release = std::min(Clock::now() + std::chrono::milliseconds(600),
                                                   *firstRead + std::chrono::milliseconds(1200));
        std::this_thread::sleep_until(release);
    }
    for (int i = 0; i < 8; ++i) {
        RunResult r = testproc::waitSalvo(writers[std::size_t(i)], dir_, "w" + std::to_string(i));
        EXPECT_EQ(r.status, 0) << i;
        EXPECT_EQ(r.err, "") << i;
    }
    RunResult list = salvo({"prefs", "list", "--prefs", prefs()});
    EXPECT_EQ(list.out, "cash=250\nw0=0\nw1=11\nw2=22\nw3=33\nw4=44\nw5=55\nw6=66\nw7=77\n");
}

} // namespace
