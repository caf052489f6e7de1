#pragma once
// How many objects data may make, so that a few kilobytes of scene or template files cannot
// exhaust memory: a scene or template over its limit is refused at load, before anything is
// built; a copy in play over a limit is not made (one log line names its template).
#include <cstddef>

namespace engine {

struct ObjectLimits {
    std::size_t perCopy = 100'000;    // one copy of a template, the copies it holds included
    std::size_t perScene = 1'000'000; // one scene file, its template copies included
    std::size_t perFrame = 100'000;   // copies made in play during one frame
    std::size_t pooled = 100'000;     // objects a load makes ready in the template pools
    std::size_t total = 2'000'000;    // every object of the world at once
};

} // namespace engine
