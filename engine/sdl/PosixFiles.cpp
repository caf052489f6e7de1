// engine/core/Files.h on a POSIX file system: the platform part of the file layer.
#include "engine/core/Files.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace engine::files {
namespace {

std::string kindError(const std::string& path, mode_t mode) {
    if (S_ISDIR(mode)) return path + ": is a directory";
    if (S_ISFIFO(mode)) return path + ": is a pipe, not a file";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return path + ": is a device, not a file";
    if (S_ISSOCK(mode)) return path + ": is a socket, not a file";
    return path + ": is not a regular file";
}

std::string tooLarge(const std::string& path, std::uint64_t maxBytes) {
    return path + ": is larger than " + std::to_string(maxBytes) + " bytes";
}

std::string sysError(const std::string& path, const char* what, int err) {
    return path + ": " + what + ": " + std::strerror(err);
}

// Closes the descriptor on every return path. Set fd to -1 to take the descriptor away from it.
struct Fd {
    int fd = -1;
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
};

// write may accept fewer bytes than asked, so the rest is offered again until nothing is left. On
// false, errno still holds the reason for the caller.
bool writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes.remove_prefix(std::size_t(n));
    }
    return true;
}

// Writes `bytes` to a new file beside `leaf` in the folder `dir`, then renames it over `leaf`.
// `old` is what `leaf` is now (a regular file), or null when there is none.
std::string replaceIn(int dir, const std::string& leaf, const std::string& shown, std::string_view bytes,
                      const struct stat* old) {
    static std::atomic<unsigned> serial{0};
    std::string tmp;
    Fd f;
    for (int tries = 0; f.fd < 0; ++tries) {
        tmp = "." + leaf + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(serial++);
        f.fd = ::openat(dir, tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (f.fd < 0 && (errno != EEXIST || tries == 100)) return sysError(shown, "cannot be written", errno);
    }
    auto failed = [&](int err) {
        ::unlinkat(dir, tmp.c_str(), 0);
        return sysError(shown, "cannot be written", err);
    };
    // A new file gets the usual mode, a replaced one keeps its own.
    mode_t mode = old ? (old->st_mode & 07777) : 0;
    if (!old) {
#ifdef __EMSCRIPTEN__
        // Its umask reads 0777 (it applies none), which would leave a new file unreadable.
        const mode_t mask = 022;
#else
        const mode_t mask = ::umask(0);
        ::umask(mask);
#endif
        mode = 0666 & ~mask;
    }
    if (::fchmod(f.fd, mode) != 0) return failed(errno);
    if (!writeAll(f.fd, bytes) || ::fsync(f.fd) != 0) return failed(errno);
    const int fd = f.fd;
    f.fd = -1;
    if (::close(fd) != 0) return failed(errno);
    if (::renameat(dir, tmp.c_str(), dir, leaf.c_str()) != 0) return failed(errno);
    // The rename itself is durable once the folder is synced.
    ::fsync(dir);
    return {};
}

} // namespace

std::string read(const std::string& path, std::string& out, std::uint64_t maxBytes) {
    // Non-blocking, so opening a pipe with no writer returns at once and is then refused.
    Fd f{::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY)};
    if (f.fd < 0) return sysError(path, "cannot be read", errno);
    struct stat st {};
    if (::fstat(f.fd, &st) != 0) return sysError(path, "cannot be read", errno);
    if (!S_ISREG(st.st_mode)) return kindError(path, st.st_mode);
    if (std::uint64_t(st.st_size) > maxBytes) return tooLarge(path, maxBytes);
    std::string text;
    // The reported size is just a first guess. A file of 100 bytes fills the buffer, which grows
    // to 4196; the next read returns 0 and the text is cut back to 100.
    text.resize(std::size_t(st.st_size));
    std::size_t got = 0;
    // The size can change under us: read to the end, but never past the limit.
    for (;;) {
        if (got == text.size()) {
            // Growth stops once the buffer has passed the limit, so it never exceeds maxBytes by
            // more than 4096 bytes.
            if (text.size() > maxBytes) return tooLarge(path, maxBytes);
            text.resize(text.size() + 4096);
        }
        const ssize_t n = ::read(f.fd, text.data() + got, text.size() - got);
        if (n < 0) {
            if (errno == EINTR) continue;
            return sysError(path, "cannot be read", errno);
        }
        if (n == 0) break;
        got += std::size_t(n);
    }
    // The last block may reach past the limit, so the bytes really read are checked again.
    if (got > maxBytes) return tooLarge(path, maxBytes);
    text.resize(got);
    // Set only on success: after an error the caller's string is as it was.
    out = std::move(text);
    return {};
}

std::string checkReadable(const std::string& path, std::uint64_t maxBytes, bool mayBeMissing) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        if (errno == ENOENT && mayBeMissing) return {};
        return sysError(path, "cannot be read", errno);
    }
    if (!S_ISREG(st.st_mode)) return kindError(path, st.st_mode);
    if (std::uint64_t(st.st_size) > maxBytes) return tooLarge(path, maxBytes);
    return {};
}

std::string writeAtomic(const std::string& pathIn, std::string_view bytes) {
    namespace fs = std::filesystem;
    std::string path = pathIn;
    std::error_code ec;
    if (fs::is_symlink(fs::symlink_status(path, ec))) {
        const fs::path target = fs::canonical(path, ec);
        if (ec) return path + ": cannot be written: the link leads nowhere";
        path = target.string();
    }
    struct stat st {};
    const bool exists = ::stat(path.c_str(), &st) == 0;
    if (exists && !S_ISREG(st.st_mode)) return kindError(pathIn, st.st_mode);
    const fs::path parent = fs::path(path).parent_path();
    Fd dir{::open((parent.empty() ? fs::path(".") : parent).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
    if (dir.fd < 0) return sysError(pathIn, "cannot be written", errno);
    return replaceIn(dir.fd, fs::path(path).filename().string(), pathIn, bytes, exists ? &st : nullptr);
}

std::optional<FileId> idOf(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return std::nullopt;
    return FileId{std::uint64_t(st.st_dev), std::uint64_t(st.st_ino)};
}

std::string writeWithin(const std::string& folder, const std::string& name, std::string_view bytes,
                        std::optional<FileId> never) {
    const std::string shown = folder.empty() ? name : folder + "/" + name;
    // The folder itself is the caller's choice and may be reached through a link; below it,
    // every step is opened without following one.
    Fd dir{::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
    if (dir.fd < 0) return sysError(shown, "cannot be written", errno);
    std::string_view rest = name;
    for (std::size_t slash; (slash = rest.find('/')) != std::string_view::npos;
         rest.remove_prefix(slash + 1)) {
        const std::string step(rest.substr(0, slash));
        Fd next{::openat(dir.fd, step.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC)};
        if (next.fd < 0) {
            const int err = errno;
            struct stat st {};
            if (::fstatat(dir.fd, step.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode))
                return shown + ": cannot be written: \"" + step + "\" is a link, which is not followed";
            return sysError(shown, "cannot be written", err);
        }
        std::swap(dir.fd, next.fd);
    }
    const std::string leaf(rest);
    struct stat st {};
    const bool exists = ::fstatat(dir.fd, leaf.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
    if (exists && S_ISLNK(st.st_mode))
        return shown + ": cannot be written: it is a link, which is not followed";
    if (exists && !S_ISREG(st.st_mode)) return kindError(shown, st.st_mode);
    if (exists && never && *never == FileId{std::uint64_t(st.st_dev), std::uint64_t(st.st_ino)})
        return shown + ": cannot be written: it is the script itself";
    return replaceIn(dir.fd, leaf, shown, bytes, exists ? &st : nullptr);
}

} // namespace engine::files
