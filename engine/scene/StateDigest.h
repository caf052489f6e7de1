#pragma once
// A frame's state as exact bit patterns, so that two builds of the game (the desktop's and the
// browser's) can be compared frame by frame: the clock, the random source, and every live
// object's path, active flags, local transform and every field of every component. Floats are
// written as the bits of the double they widen to, so no formatting hides a last-bit difference.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace engine {

class Engine;

// Each item of the state in a fixed order: `where` is "clock", "random" or an object's path
// (its name alone unless `paths`: the order names it), `what` the item ("localPosition",
// "RigidBody.velocity"...), `value` its exact text.
using DigestVisitor =
    std::function<void(std::string_view where, std::string_view what, std::string_view value)>;
void visitState(Engine& engine, const DigestVisitor& visit, bool paths);

// A 64-bit hash over every item visitState gives, with separators: equal for equal states.
std::uint64_t stateHash(Engine& engine);

// Every item on its own line, "where<TAB>what<TAB>value", for finding what two states differ in.
std::string stateLines(Engine& engine);

} // namespace engine
