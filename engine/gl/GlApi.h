#pragma once
// The GL functions: through libepoxy on the desktop; the web build links WebGL 2's directly.
#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>
#else
#include <epoxy/gl.h>
#endif
