#pragma once
// The browser's platform: addresses open in a new tab of the page's browser (with no way back to
// the game's page), and the data folder is where the page mounts its persistent storage.
#include <memory>

#include "engine/platform/Platform.h"

namespace engine::web {

// The page (web/index.html) mounts its persistent storage here before the game starts.
inline constexpr const char* kDataFolder = "/data";
// The cache (navigation meshes) lives on that storage too: the rest of the page's file system
// is gone at the next visit.
inline constexpr const char* kCacheFolder = "/data/cache";

std::unique_ptr<Platform> makeWebPlatform();

} // namespace engine::web
