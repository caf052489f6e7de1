#pragma once
// Navigation on Recast (the mesh) and Detour with DetourCrowd (paths, steering, agents).
// Install it before the scene loads. The mesh is built in tiles, several at once on threads of
// its own that end before the build returns. A built mesh is kept on disk under a hash of its
// geometry and settings, so loading an unchanged scene again reads it instead of building it.
#include <memory>
#include <string>

#include "engine/navigation/Navigation.h"

namespace engine {

struct RecastNavigationOptions {
    NavMeshSettings mesh;
    std::string cacheDir; // "" keeps no mesh on disk (the platform's cache folder is the game's)
    bool cache = true;
    int buildThreads = 0; // tiles built at once; 0 for the machine's cores, at most 8
};

std::unique_ptr<NavigationWorld> makeRecastNavigation(RecastNavigationOptions options = {});

} // namespace engine
