#pragma once
// The OpenGL API of the platform: desktop GL 3.3 core through libepoxy, or OpenGL ES 3.0 (WebGL2) in
// the browser. The renderer keeps to what both have.
#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>
#else
#include <epoxy/gl.h>
#endif
