# The browser build's executables: the page's game (salvo_page, written as salvo_web.*: WebGL 2, sound, the store on
# the browser's persistent storage, frames from the browser's animation frames) and the
# command-line game under node (salvo_node: headless runs and the wasm side of the benchmarks).
# What the page downloads: the assets with their sounds as IMA ADPCM, the font cut to the game's
# characters (tools/web_assets.py), put where the game looks for the desktop's.
set(SALVO_WEB_ASSETS ${CMAKE_BINARY_DIR}/web-assets)
file(GLOB_RECURSE salvo_assets CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/assets/*)
add_custom_command(OUTPUT ${SALVO_WEB_ASSETS}.stamp
  COMMAND ${SALVO_SYSTEM_PYTHON} ${CMAKE_SOURCE_DIR}/tools/web_assets.py assets ${CMAKE_SOURCE_DIR}/assets ${SALVO_WEB_ASSETS}
  COMMAND ${CMAKE_COMMAND} -E touch ${SALVO_WEB_ASSETS}.stamp
  DEPENDS ${CMAKE_SOURCE_DIR}/tools/web_assets.py ${salvo_assets} VERBATIM)
add_custom_target(salvo_web_assets DEPENDS ${SALVO_WEB_ASSETS}.stamp salvo_web_font)

# SDL's audio calls these runtime functions. Their names start with "$", which no quoting
# carries through CMake, ninja and the shell alike: a response file passes them as they are.
file(WRITE ${CMAKE_BINARY_DIR}/sdl-runtime.rsp "-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=$autoResumeAudioContext,$dynCall,$stringToNewUTF8\n")
set(SALVO_WEB_LINK
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=67108864 -sTOTAL_STACK=1048576
  -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2
  @${CMAKE_BINARY_DIR}/sdl-runtime.rsp)

add_executable(salvo_page app/web/WebMain.cpp)
set_target_properties(salvo_page PROPERTIES OUTPUT_NAME salvo_web)
salvo_link(salvo_page)
target_link_options(salvo_page PRIVATE ${SALVO_WEB_LINK} -sENVIRONMENT=web
  "-sEXPORTED_FUNCTIONS=[\"_main\"]"
  -sEXPORTED_RUNTIME_METHODS=FS
  "SHELL:--preload-file ${SALVO_WEB_ASSETS}@/assets"
  "SHELL:--preload-file ${SALVO_WEB_FONT}@${SALVO_FONT}")
target_compile_definitions(salvo_page PRIVATE SALVO_ASSETS_DIR="/assets")
add_dependencies(salvo_page salvo_web_assets)
set_property(TARGET salvo_page APPEND PROPERTY LINK_DEPENDS ${SALVO_WEB_ASSETS}.stamp ${SALVO_WEB_FONT})

add_executable(salvo_node app/main.cpp)
salvo_link(salvo_node)
target_link_options(salvo_node PRIVATE ${SALVO_WEB_LINK} -sENVIRONMENT=node -sNODERAWFS=1 -sEXIT_RUNTIME=1)
