#pragma once
// The salvo executable run as a user runs it, for the tests that drive the whole program.
#include <filesystem>
#include <string>
#include <vector>

namespace testproc {

struct RunResult {
    int status = -1; // exit status, or 128 + the signal that ended it
    std::string out, err;
};

std::string slurp(const std::filesystem::path& p);

// Runs the executable with `args`; its output streams pass through files in `dir`.
// `env` is its environment (null: this process's own).
RunResult runSalvo(std::vector<std::string> args, const std::filesystem::path& dir,
                   char* const* env = nullptr);

// Starts the executable without waiting for it; its output streams go to files in `dir` named
// after `name`. With a fileSizeLimit, no file it writes can grow past that many bytes (a full
// disk as the program sees it: the write fails, the program is not killed).
int startSalvo(std::vector<std::string> args, const std::filesystem::path& dir, const std::string& name,
               unsigned long fileSizeLimit = 0);
RunResult waitSalvo(int pid, const std::filesystem::path& dir, const std::string& name);

} // namespace testproc
