// The image library's PNG reader compiled into the PNG target with coverage, so that the fuzzer sees
// which of its paths an input takes; the game itself links the system's copy.
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb/stb_image.h>
