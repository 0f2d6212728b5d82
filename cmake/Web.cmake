# The browser build's libraries: the Emscripten builds of scripts/web-deps under BRK_WEB_DEPS, linked by their
# full paths (a -l name would switch on Emscripten's own downloading ports), under the target names the
# desktop build gets from pkg-config. Everything is compiled for threads, which the page's headers allow.
set(BRK_WEB_DEPS "" CACHE PATH "Install prefix of the browser libraries (scripts/web-deps)")
set(BRK_WEB_ASSETS "" CACHE PATH "The built assets folder to preload (build/assets of the desktop build)")
if(NOT EXISTS "${BRK_WEB_DEPS}/lib/libSDL2.a")
  message(FATAL_ERROR "BRK_WEB_DEPS must name the prefix that scripts/web-deps prints")
endif()
if(NOT EXISTS "${BRK_WEB_ASSETS}/fonts.json")
  message(FATAL_ERROR "BRK_WEB_ASSETS must name a built assets folder")
endif()

add_compile_options(-pthread -sUSE_SDL=0)
add_link_options(-pthread)
include_directories(SYSTEM ${BRK_WEB_DEPS}/include)

function(brk_web_library name)
  add_library(${name} INTERFACE IMPORTED)
  set_target_properties(${name} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${ARGV2}"
                                           INTERFACE_LINK_LIBRARIES "${ARGV1}")
endfunction()
set(lib ${BRK_WEB_DEPS}/lib)
brk_web_library(ZLIB::ZLIB "${lib}/libz.a" "")
brk_web_library(PkgConfig::TINYXML2 "${lib}/libtinyxml2.a" "")
set(sdl_family libSDL2_mixer.a libSDL2_ttf.a libSDL2_image.a libSDL2.a libfreetype.a libz.a)
list(TRANSFORM sdl_family PREPEND "${lib}/")
brk_web_library(PkgConfig::SDL2 "${sdl_family}" "${BRK_WEB_DEPS}/include/SDL2")
