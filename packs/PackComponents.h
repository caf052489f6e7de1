#pragma once
// The component classes of the ready-made pieces in packs/ itself: the touch dispatcher and camera follow.
// Whoever makes an engine that loads them calls this once.
namespace engine {
class ComponentRegistry;
}

namespace packs {

void registerPackComponents(engine::ComponentRegistry& registry);

} // namespace packs
