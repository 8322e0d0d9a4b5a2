# The browser build (Emscripten): the same engine and game, with the desktop's libraries replaced by
# targets of the same names. SDL2 comes prebuilt for the web (scripts/build-web makes it from Debian's
# source package); Bullet's collision library and Recast/Detour are compiled here; GL is the toolchain's
# WebGL2; header-only nlohmann-json, stb and CLI11 come from the Debian packages through a folder of links, as
# the system's include folder cannot be put before the toolchain's own.

set(KORVESSA_WEB_SDL2_PREFIX "" CACHE PATH "SDL2 built for the web, installed here")
set(KORVESSA_WEB_BULLET_SOURCE "" CACHE PATH "Bullet's source tree")
set(KORVESSA_WEB_OUTPUT "${CMAKE_BINARY_DIR}" CACHE PATH "Where the page, its script, module and data go")
foreach(required KORVESSA_WEB_SDL2_PREFIX KORVESSA_WEB_BULLET_SOURCE)
  if(NOT ${required})
    message(FATAL_ERROR "${required} is not set: build the web version with scripts/build-web (make web)")
  endif()
endforeach()

# Exceptions carry the engine's error handling; coroutines need the shim of the older C++ library.
add_compile_options(-fexceptions -Wno-deprecated-experimental-coroutine -Wno-unknown-warning-option)
add_link_options(-fexceptions)
include_directories(SYSTEM ${CMAKE_SOURCE_DIR}/engine/platform/web/include)

set(web_links ${CMAKE_BINARY_DIR}/web-include)
file(MAKE_DIRECTORY ${web_links})
foreach(header_folder nlohmann stb CLI)
  if(NOT EXISTS /usr/include/${header_folder})
    message(FATAL_ERROR "/usr/include/${header_folder} is missing: scripts/install-deps installs it")
  endif()
  file(CREATE_LINK /usr/include/${header_folder} ${web_links}/${header_folder} SYMBOLIC)
endforeach()

add_library(CLI11::CLI11 INTERFACE IMPORTED)
target_include_directories(CLI11::CLI11 SYSTEM INTERFACE ${web_links})

# No threads in the browser: scenes load on the main thread.
add_library(Threads::Threads INTERFACE IMPORTED)

add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
target_include_directories(nlohmann_json::nlohmann_json SYSTEM INTERFACE ${web_links})

# stb's implementations, which the desktop takes from Debian's libstb.
add_library(korvessa_web_stb STATIC ${CMAKE_SOURCE_DIR}/engine/platform/web/stb_implementation.cpp)
target_include_directories(korvessa_web_stb SYSTEM PUBLIC ${web_links})
add_library(PkgConfig::STB INTERFACE IMPORTED)
target_link_libraries(PkgConfig::STB INTERFACE korvessa_web_stb)

# WebGL2 through SDL2's GL ES 3 context.
add_library(PkgConfig::EPOXY INTERFACE IMPORTED)
target_link_options(PkgConfig::EPOXY INTERFACE
  -sUSE_WEBGL2=1 -sFULL_ES3=1 -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2)

add_library(SDL2::SDL2 INTERFACE IMPORTED)
target_include_directories(SDL2::SDL2 SYSTEM INTERFACE ${KORVESSA_WEB_SDL2_PREFIX}/include)
target_link_libraries(SDL2::SDL2 INTERFACE ${KORVESSA_WEB_SDL2_PREFIX}/lib/libSDL2.a)
# SDL's audio calls page-side helpers of the toolchain that are linked in only when asked for (listed in a
# file: their names begin with '$', which no build tool passes through unharmed).
target_link_options(SDL2::SDL2 INTERFACE
  "-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${CMAKE_SOURCE_DIR}/engine/platform/web/sdl_page_functions.json")

# Bullet's collision library and its maths, each as the one-file build its source tree has.
add_library(korvessa_web_bullet STATIC
  ${KORVESSA_WEB_BULLET_SOURCE}/src/btLinearMathAll.cpp
  ${KORVESSA_WEB_BULLET_SOURCE}/src/btBulletCollisionAll.cpp)
target_include_directories(korvessa_web_bullet SYSTEM PUBLIC ${KORVESSA_WEB_BULLET_SOURCE}/src)
target_compile_options(korvessa_web_bullet PRIVATE -w)
set(BULLET_INCLUDE_DIRS ${KORVESSA_WEB_BULLET_SOURCE}/src)
set(BULLET_COLLISION_LIBRARY korvessa_web_bullet)
set(BULLET_MATH_LIBRARY "")

# Recast/Detour from third_party/, its headers under recastnavigation/ as Debian installs them.
set(recast_root ${CMAKE_SOURCE_DIR}/third_party/recastnavigation)
set(recast_headers ${CMAKE_BINARY_DIR}/recast-include/recastnavigation)
file(MAKE_DIRECTORY ${recast_headers})
set(recast_sources "")
foreach(part Recast Detour DetourCrowd)
  file(GLOB part_headers ${recast_root}/${part}/Include/*.h)
  file(COPY ${part_headers} DESTINATION ${recast_headers})
  file(GLOB part_sources ${recast_root}/${part}/Source/*.cpp)
  list(APPEND recast_sources ${part_sources})
endforeach()
add_library(korvessa_web_recast STATIC ${recast_sources})
target_include_directories(korvessa_web_recast PRIVATE ${recast_headers})
target_compile_options(korvessa_web_recast PRIVATE -w)
add_library(korvessa_recast INTERFACE)
target_include_directories(korvessa_recast SYSTEM INTERFACE ${CMAKE_BINARY_DIR}/recast-include)
target_link_libraries(korvessa_recast INTERFACE korvessa_web_recast)
