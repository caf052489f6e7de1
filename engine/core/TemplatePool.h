#pragma once
// The world's template pools, inside the world only (World.cpp, WorldPools.cpp).
#include <cstddef>
#include <memory>
#include <vector>

#include "engine/core/DataTypes.h"
#include "engine/core/Handle.h"

namespace engine {

class SceneObject;
struct TemplatePool;

// One copy of a template and its objects, in build order (each parent before its children).
struct PooledCopy {
    TemplatePool* pool = nullptr;
    std::vector<SceneObject*> members;
    std::vector<std::unique_ptr<SceneObject>> parked; // owned here while it waits in the pool
    std::vector<void*> spare; // for each component in member order, the storage of its next life
    bool live = false;
    bool retiring = false; // being given back, now
    ~PooledCopy();
};

struct TemplatePool {
    TemplateRef templ;
    // Built and never woken: what every copy is reset to. Its references name its own objects by
    // the ids they had when it was built.
    std::unique_ptr<PooledCopy> pristine;
    std::vector<ObjectId> pristineIds;
    std::vector<std::size_t> parentOf; // of each member but the root, by index
    std::vector<std::unique_ptr<PooledCopy>> copies;
    std::vector<PooledCopy*> idle;
    std::size_t live = 0, most = 0;
};

} // namespace engine
