/*
 * Runs the salvo executable as a child process with stdout and stderr sent to files, then turns
 * its wait status and those files into a RunResult. runSalvo does the whole cycle in one call.
 * startSalvo returns the pid at once, and waitSalvo must later get that pid with the same dir and
 * name, to reap the child and find its output.
 */
#include "tests/support/SalvoProcess.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <fstream>
#include <sstream>

extern char** environ;

namespace testproc {

std::string slurp(const std::filesystem::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

RunResult runSalvo(std::vector<std::string> args, const std::filesystem::path& dir, char* const* env) {
    args.insert(args.begin(), SALVO_BINARY);
    std::vector<char*> argv;
    // argv points into the strings of args, so args must not change from here until the child is
    // started.
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const std::string outPath = (dir / "stdout").string(), errPath = (dir / "stderr").string();
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&fa, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    RunResult r;
    pid_t pid;
    if (posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), env ? env : environ) == 0) {
        int st = 0;
        waitpid(pid, &st, 0);
        // Exit code 3 gives 3, while death by SIGKILL (9) gives 128 + 9 = 137. If the spawn fails,
        // status keeps its -1.
        r.status = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
    }
    posix_spawn_file_actions_destroy(&fa);
    r.out = slurp(outPath);
    r.err = slurp(errPath);
    return r;
}

int startSalvo(std::vector<std::string> args, const std::filesystem::path& dir, const std::string& name,
               unsigned long fileSizeLimit) {
    args.insert(args.begin(), SALVO_BINARY);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const std::string outPath = (dir / (name + ".out")).string(), errPath = (dir / (name + ".err")).string();
    const pid_t pid = fork();
    if (pid == 0) {
        const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // The child leaves with _exit, so it neither runs the exit handlers nor flushes the stdio
        // buffers it copied from the test process. Status 127 also reports a failed execve below.
        if (out < 0 || err < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0) _exit(127);
        if (fileSizeLimit) {
            signal(SIGXFSZ, SIG_IGN); // kept across exec: past the limit a write fails instead
            const rlimit limit{fileSizeLimit, fileSizeLimit};
            setrlimit(RLIMIT_FSIZE, &limit);
        }
        execve(argv[0], argv.data(), environ);
        _exit(127);
    }
    return int(pid);
}

RunResult waitSalvo(int pid, const std::filesystem::path& dir, const std::string& name) {
    RunResult r;
    int st = 0;
    if (waitpid(pid_t(pid), &st, 0) == pid) r.status = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
    r.out = slurp(dir / (name + ".out"));
    r.err = slurp(dir / (name + ".err"));
    return r;
}

} // namespace testproc
