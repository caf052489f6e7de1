# The browser build's executables: the page's game (salvo_page, written as salvo_web.*: WebGL 2, sound, the store on
# the browser's persistent storage, frames from the browser's animation frames) and the
# command-line game under node (salvo_node: headless runs and the wasm side of the benchmarks).
set(SALVO_FONT /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf)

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
  "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/assets@/assets"
  "SHELL:--preload-file ${SALVO_FONT}@${SALVO_FONT}")
target_compile_definitions(salvo_page PRIVATE SALVO_ASSETS_DIR="/assets")
set_property(TARGET salvo_page APPEND PROPERTY LINK_DEPENDS ${CMAKE_SOURCE_DIR}/assets/build.json)

add_executable(salvo_node app/main.cpp)
salvo_link(salvo_node)
target_link_options(salvo_node PRIVATE ${SALVO_WEB_LINK} -sENVIRONMENT=node -sNODERAWFS=1 -sEXIT_RUNTIME=1)
