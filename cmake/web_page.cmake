# The game as a web page: korvessa.js and korvessa.wasm from app/korvessa.cpp, korvessa.data (the assets
# and the fonts, preloaded into the page's file system), then index.html, the manifest, icons, the service
# worker and the compressed copies (scripts/finish-web.mjs), all in KORVESSA_WEB_OUTPUT.

set(web_dir ${CMAKE_SOURCE_DIR}/engine/platform/web)
add_executable(korvessa ${CMAKE_SOURCE_DIR}/app/korvessa.cpp)
target_compile_options(korvessa PRIVATE ${KORVESSA_WARNINGS})
target_link_libraries(korvessa PRIVATE korvessa_game korvessa_engine korvessa_app_parts)

set(font_dir /usr/share/fonts/truetype/dejavu)
foreach(font DejaVuSans.ttf DejaVuSans-Bold.ttf)
  if(NOT EXISTS ${font_dir}/${font})
    message(FATAL_ERROR "${font_dir}/${font} is missing: install fonts-dejavu-core")
  endif()
endforeach()

target_link_options(korvessa PRIVATE
  -sENVIRONMENT=web
  -sALLOW_MEMORY_GROWTH=1
  -sINITIAL_MEMORY=67108864
  # The main loop yields to the browser after every frame; main itself never blocks.
  -sEXIT_RUNTIME=0
  "SHELL:--pre-js ${web_dir}/pre.js"
  "SHELL:--js-library ${web_dir}/page_library.js"
  "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/assets@/assets"
  "SHELL:--preload-file ${font_dir}/DejaVuSans.ttf@${font_dir}/DejaVuSans.ttf"
  "SHELL:--preload-file ${font_dir}/DejaVuSans-Bold.ttf@${font_dir}/DejaVuSans-Bold.ttf")

# Function names kept in the module, for the browser's profiler (WEB_PROFILING=1 make web).
option(KORVESSA_WEB_PROFILING "Keep function names in korvessa.wasm" OFF)
if(KORVESSA_WEB_PROFILING)
  target_link_options(korvessa PRIVATE --profiling-funcs)
endif()

file(GLOB_RECURSE web_assets CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/assets/*)
set_target_properties(korvessa PROPERTIES
  SUFFIX ".js"
  RUNTIME_OUTPUT_DIRECTORY ${KORVESSA_WEB_OUTPUT}
  LINK_DEPENDS "${web_dir}/pre.js;${web_dir}/page_library.js;${web_assets}")

# Runs on every build (it redoes only what changed): the page must always list the files beside it.
find_program(KORVESSA_NODE node REQUIRED)
add_custom_target(korvessa_web_page ALL
  COMMAND ${KORVESSA_NODE} ${CMAKE_SOURCE_DIR}/scripts/finish-web.mjs ${web_dir} ${KORVESSA_WEB_OUTPUT}
  DEPENDS korvessa
  COMMENT "The page: index.html, manifest, icons, service worker, compressed copies"
  VERBATIM)
