#pragma once
// Every file the game reads or writes goes through here. Reads are bounded and refuse
// anything that is not a regular file (a device, a pipe, a directory), so `/dev/zero` or a
// folder named by mistake costs one clear line instead of memory or a hang. Writes go to a
// temporary file beside the target, are synced, and replace it by a rename: a full disk or a
// kill leaves the previous file whole, never a truncated one.
//
// The platform supplies the code (engine/sdl/PosixFiles.cpp).
//
// Errors are one line naming the path: "PATH: is a directory", "PATH: is larger than N bytes".
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace engine::files {

// Far above any scene, script, texture, sound or store the game has, far below memory.
constexpr std::uint64_t kMaxReadBytes = std::uint64_t(64) << 20;

// Reads the whole of a regular file of at most maxBytes; returns "" or the error line.
std::string read(const std::string& path, std::string& out, std::uint64_t maxBytes = kMaxReadBytes);

// For files a library opens itself (the store): "" when `path` is a regular file of at most
// maxBytes, or does not exist and `mayBeMissing`; else the error line. Nothing is opened.
std::string checkReadable(const std::string& path, std::uint64_t maxBytes = kMaxReadBytes,
                          bool mayBeMissing = false);

// Replaces `path` with `bytes` atomically; returns "" or the error line. A target that is a
// link is written through (the link stays); one that exists and is not a regular file is
// refused, since renaming over a device would replace the device itself.
std::string writeAtomic(const std::string& path, std::string_view bytes);

// Which file a path leads to, to tell two names of one file apart from two files.
struct FileId {
    std::uint64_t device = 0, inode = 0;
    bool operator==(const FileId&) const = default;
};
std::optional<FileId> idOf(const std::string& path);

// For files a run writes on someone else's behalf (an input script's dumps): replaces
// `folder`/`name` as writeAtomic does, but no link is followed below `folder` (on the way, nor
// at the end), and `never` (the script itself) is refused. `name` is relative, its folders
// already there. Errors name "folder/name".
std::string writeWithin(const std::string& folder, const std::string& name, std::string_view bytes,
                        std::optional<FileId> never = std::nullopt);

} // namespace engine::files
