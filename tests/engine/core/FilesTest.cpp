// Reads that cannot run away and writes that cannot leave half a file.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/Files.h"
#include "tests/support/Scratch.h"

namespace {

namespace fs = std::filesystem;
namespace files = engine::files;

class FilesTest : public ::testing::Test {
protected:
    std::string path(const std::string& name) const { return (dir_ / name).string(); }
    std::string contents(const std::string& p) const {
        std::string out;
        EXPECT_EQ(files::read(p, out), "");
        return out;
    }

    testproc::ScratchDir scratch_{"salvo-files"};
    const fs::path& dir_ = scratch_.path();
};

TEST_F(FilesTest, ReadsOnlyRegularFilesWithinTheLimit) {
    std::ofstream(path("ten.txt")) << "0123456789";
    fs::create_directory(path("folder"));
    ASSERT_EQ(mkfifo(path("pipe").c_str(), 0600), 0);
    struct Case {
        std::string path;
        std::uint64_t max;
        std::string error; // "" reads
    };
    const Case cases[] = {
        {path("ten.txt"), 10, ""},
        {path("ten.txt"), 9, path("ten.txt") + ": is larger than 9 bytes"},
        {path("folder"), 100, path("folder") + ": is a directory"},
        {path("pipe"), 100, path("pipe") + ": is a pipe, not a file"},
        {"/dev/zero", 100, "/dev/zero: is a device, not a file"},
        {path("missing"), 100, path("missing") + ": cannot be read: No such file or directory"},
    };
    for (const Case& c : cases) {
        std::string out = "untouched";
        EXPECT_EQ(files::read(c.path, out, c.max), c.error) << c.path;
        EXPECT_EQ(out, c.error.empty() ? "0123456789" : "untouched") << c.path;
        if (c.path != path("missing")) {
            EXPECT_EQ(files::checkReadable(c.path, c.max), c.error) << c.path;
        }
    }
    EXPECT_EQ(files::checkReadable(path("missing"), 100, true), "") << "a store not yet made";
}

TEST_F(FilesTest, WritesReplaceTheWholeFileOrNothing) {
    const std::string target = path("dump.json");
    ASSERT_EQ(files::writeAtomic(target, "first"), "");
    EXPECT_EQ(contents(target), "first");
    chmod(target.c_str(), 0640);
    ASSERT_EQ(files::writeAtomic(target, "second"), "");
    EXPECT_EQ(contents(target), "second");
    EXPECT_EQ(fs::status(target).permissions() & fs::perms::all, fs::perms(0640))
        << "a replaced file keeps its mode";

    // Through a link, the file it names is replaced and the link stays.
    fs::create_symlink(target, path("link.json"));
    ASSERT_EQ(files::writeAtomic(path("link.json"), "third"), "");
    EXPECT_TRUE(fs::is_symlink(path("link.json")));
    EXPECT_EQ(contents(target), "third");

    // Never renamed over something that is not a file.
    fs::create_directory(path("folder"));
    ASSERT_EQ(mkfifo(path("pipe").c_str(), 0600), 0);
    EXPECT_EQ(files::writeAtomic(path("folder"), "x"), path("folder") + ": is a directory");
    EXPECT_EQ(files::writeAtomic(path("pipe"), "x"), path("pipe") + ": is a pipe, not a file");
    EXPECT_EQ(files::writeAtomic("/dev/null", "x"), "/dev/null: is a device, not a file");
    EXPECT_TRUE(fs::is_character_file("/dev/null"));
    EXPECT_EQ(files::writeAtomic(path("none/x.json"), "x"),
              path("none/x.json") + ": cannot be written: No such file or directory");

    // The disk fills up half way: the old file stays whole and no temporary file is left.
    const pid_t pid = fork();
    if (pid == 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{4, 4};
        setrlimit(RLIMIT_FSIZE, &limit);
        _exit(files::writeAtomic(target, "much longer than four bytes") ==
                      target + ": cannot be written: File too large"
                  ? 0
                  : 1);
    }
    int st = 0;
    waitpid(pid, &st, 0);
    EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0);
    EXPECT_EQ(contents(target), "third");
    int entries = 0;
    for ([[maybe_unused]] const auto& f : fs::directory_iterator(dir_)) ++entries;
    EXPECT_EQ(entries, 4); // dump.json, link.json, folder, pipe
}

} // namespace
