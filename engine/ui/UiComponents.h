#pragma once
// The retained UI's component classes: canvases, rectangles and the elements on them.
// Every engine registers them itself.
namespace engine {

class ComponentRegistry;

void registerUiComponents(ComponentRegistry& registry);

} // namespace engine
