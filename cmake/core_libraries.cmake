# The libraries the core links, shared by the main build and the fuzz build (tests/fuzz).
# krv_link_core_libraries(TARGET) finds them with pkg-config and links those that are installed.
# FFmpeg is not among them: the runtime reaches it through the movie module it loads when a movie
# plays; the module, the movie encoder and programs that use FFmpeg directly (tools, tests, the
# fuzz build) link it with krv_link_ffmpeg_libraries(TARGET).
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
pkg_check_modules(PNG REQUIRED IMPORTED_TARGET libpng)
set(KRV_CORE_PKG_MODULES freetype2 fontconfig vorbisfile vorbisenc vorbis ogg libmpg123 libmpeg2 sndfile soxr)
set(KRV_FFMPEG_PKG_MODULES libavformat libavcodec libswscale libswresample libavutil)
foreach(mod ${KRV_CORE_PKG_MODULES} ${KRV_FFMPEG_PKG_MODULES} pixman-1)
  string(MAKE_C_IDENTIFIER "${mod}" var)
  pkg_check_modules(${var} IMPORTED_TARGET ${mod})
endforeach()

function(krv_link_pkg_modules target)
  foreach(mod ${ARGN})
    string(MAKE_C_IDENTIFIER "${mod}" var)
    if(${var}_FOUND)
      target_link_libraries(${target} PUBLIC PkgConfig::${var})
    endif()
  endforeach()
endfunction()

function(krv_link_core_libraries target)
  target_link_libraries(${target} PUBLIC PkgConfig::PNG Threads::Threads ${CMAKE_DL_LIBS})
  krv_link_pkg_modules(${target} ${KRV_CORE_PKG_MODULES})
endfunction()

function(krv_link_ffmpeg_libraries target)
  krv_link_pkg_modules(${target} ${KRV_FFMPEG_PKG_MODULES})
endfunction()

# Where the runtime looks for the movie module (src/resources/movie_module.cpp): beside the
# program, then the installed library folder relative to the program (an install moved to another
# prefix still finds it), then the configured one. Only these fixed folders are searched.
include(GNUInstallDirs)
set(KRV_MOVIE_MODULE_DIR ${CMAKE_INSTALL_LIBDIR}/mirasol)
file(RELATIVE_PATH KRV_MOVIE_MODULE_FROM_BIN ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_FULL_LIBDIR}/mirasol)
function(krv_define_movie_module_places source)
  set_source_files_properties(${source} PROPERTIES COMPILE_DEFINITIONS
    "KRV_MOVIE_MODULE_FROM_BIN=\"${KRV_MOVIE_MODULE_FROM_BIN}\";KRV_MOVIE_MODULE_INSTALLED=\"${CMAKE_INSTALL_FULL_LIBDIR}/mirasol\"")
endfunction()
