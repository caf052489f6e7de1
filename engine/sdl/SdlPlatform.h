#pragma once
// The desktop's platform through SDL: addresses open in the system's browser (SDL_OpenURL, which
// starts the opener by argument vector, never a shell).
#include <memory>

#include "engine/platform/Platform.h"

namespace engine::sdl {

std::unique_ptr<Platform> makeSdlPlatform(PlatformFolders folders);

// The desktop's folders by the XDG rules: $XDG_DATA_HOME/salvo, else ~/.local/share/salvo; and
// $XDG_CACHE_HOME/salvo, else ~/.cache/salvo. A relative or empty XDG variable is ignored.
PlatformFolders desktopFolders();

} // namespace engine::sdl
