# The browser build's libraries: the same targets and variables the native build finds, over
# the libraries tools/web.sh compiled from Debian source packages (SALVO_WEB_PREFIXES, one
# install prefix each). Header-only libraries come from the host's packages.
set(SALVO_WEB_PREFIXES "" CACHE STRING "install prefixes of the web build's libraries")
# The paths found are cached: libraries built another way (a new version, recipe or flags) are
# found again, or the game would go on linking the old ones while they are still on disk.
if(NOT "${SALVO_WEB_PREFIXES}" STREQUAL "${salvo_web_prefixes_found}")
  get_cmake_property(cached CACHE_VARIABLES)
  foreach(v IN LISTS cached)
    if(v MATCHES "^(path_|inc_)" OR v MATCHES "^(BULLET_INCLUDE_DIRS|RECAST_INCLUDE_DIR|RECAST_LIB|DETOUR_LIB|DETOURCROWD_LIB)$")
      unset(${v} CACHE)
    endif()
  endforeach()
  set(salvo_web_prefixes_found "${SALVO_WEB_PREFIXES}" CACHE INTERNAL "")
endif()
list(APPEND CMAKE_PREFIX_PATH ${SALVO_WEB_PREFIXES})
list(APPEND CMAKE_FIND_ROOT_PATH ${SALVO_WEB_PREFIXES})

function(salvo_web_library target lib)
  find_library(path_${lib} ${lib} PATHS ${SALVO_WEB_PREFIXES} PATH_SUFFIXES lib NO_DEFAULT_PATH REQUIRED)
  if(NOT TARGET ${target})
    add_library(${target} INTERFACE IMPORTED GLOBAL)
  endif()
  set_property(TARGET ${target} APPEND PROPERTY INTERFACE_LINK_LIBRARIES ${path_${lib}})
  foreach(dir IN LISTS ARGN)
    find_path(inc_${lib}_${dir} NAMES ${dir} PATHS ${SALVO_WEB_PREFIXES} PATH_SUFFIXES include NO_DEFAULT_PATH REQUIRED)
    get_filename_component(parent "${inc_${lib}_${dir}}/${dir}" DIRECTORY)
    set_property(TARGET ${target} APPEND PROPERTY INTERFACE_INCLUDE_DIRECTORIES ${parent})
  endforeach()
endfunction()

salvo_web_library(SDL2::SDL2 SDL2 SDL2/SDL.h)
salvo_web_library(SDL2_mixer::SDL2_mixer SDL2_mixer SDL2/SDL_mixer.h)
salvo_web_library(SQLite::SQLite3 sqlite3 sqlite3.h)

find_path(BULLET_INCLUDE_DIRS btBulletDynamicsCommon.h PATHS ${SALVO_WEB_PREFIXES} PATH_SUFFIXES include/bullet NO_DEFAULT_PATH REQUIRED)
set(BULLET_LIBRARIES)
foreach(lib BulletDynamics BulletCollision LinearMath)
  find_library(path_${lib} ${lib} PATHS ${SALVO_WEB_PREFIXES} PATH_SUFFIXES lib NO_DEFAULT_PATH REQUIRED)
  list(APPEND BULLET_LIBRARIES ${path_${lib}})
endforeach()
find_path(RECAST_INCLUDE_DIR recastnavigation/Recast.h PATHS ${SALVO_WEB_PREFIXES} PATH_SUFFIXES include NO_DEFAULT_PATH REQUIRED)
find_library(RECAST_LIB Recast PATHS ${SALVO_WEB_PREFIXES} PATH_SUFFIXES lib NO_DEFAULT_PATH REQUIRED)
find_library(DETOUR_LIB Detour PATHS ${SALVO_WEB_PREFIXES} PATH_SUFFIXES lib NO_DEFAULT_PATH REQUIRED)
find_library(DETOURCROWD_LIB DetourCrowd PATHS ${SALVO_WEB_PREFIXES} PATH_SUFFIXES lib NO_DEFAULT_PATH REQUIRED)

# Header-only, from the host: each through a folder of its own, never the host's /usr/include.
set(SALVO_HOST_HEADERS ${CMAKE_BINARY_DIR}/host-headers)
file(MAKE_DIRECTORY ${SALVO_HOST_HEADERS})
file(CREATE_LINK /usr/include/nlohmann ${SALVO_HOST_HEADERS}/nlohmann SYMBOLIC)
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED GLOBAL)
set_property(TARGET nlohmann_json::nlohmann_json PROPERTY INTERFACE_INCLUDE_DIRECTORIES ${SALVO_HOST_HEADERS})
set(STB_INCLUDE_DIR /usr/include/stb)

# WebGL 2 is the GL, linked by emcc itself; one thread unless served for threads.
add_library(PkgConfig::EPOXY INTERFACE IMPORTED GLOBAL)
add_library(PkgConfig::GLESV2 INTERFACE IMPORTED GLOBAL)
add_library(PkgConfig::IMGUI INTERFACE IMPORTED GLOBAL) # no inspector in the browser
add_library(Threads::Threads INTERFACE IMPORTED GLOBAL)
set(IMGUI_BACKEND_SRC "")

# The toolchain's missing pieces (coroutine names, floating-point charconv), for this build only.
include_directories(BEFORE SYSTEM ${CMAKE_SOURCE_DIR}/web/compat)
# The code generation flags are the libraries' (CODEGEN in tools/web.sh), so link-time optimisation
# spans both. Exceptions are WebAssembly's own try/catch: emulated ones route every call that may
# throw through JavaScript, which cost the frame about 5 %. The toolchain's cache holds the runtime.
set(SALVO_WEB_CODEGEN "-fwasm-exceptions" CACHE STRING "code generation flags of the web build, as its libraries were built")
separate_arguments(salvo_web_codegen UNIX_COMMAND "${SALVO_WEB_CODEGEN}")
add_compile_options(${salvo_web_codegen} -Wno-deprecated-experimental-coroutine)
list(APPEND SALVO_WARNINGS -Wno-dollar-in-identifier-extension) # EM_ASM's $0, after -Wpedantic
add_link_options(${salvo_web_codegen})
