# The libraries the core links, shared by the main build and the fuzz build (tests/fuzz).
# krv_link_core_libraries(TARGET) finds them with pkg-config and links those that are installed.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
pkg_check_modules(PNG REQUIRED IMPORTED_TARGET libpng)
set(KRV_CORE_PKG_MODULES freetype2 fontconfig vorbisfile vorbisenc vorbis ogg libmpg123 sndfile soxr
    libavformat libavcodec libswscale libswresample libavutil)
foreach(mod ${KRV_CORE_PKG_MODULES} pixman-1)
  string(MAKE_C_IDENTIFIER "${mod}" var)
  pkg_check_modules(${var} IMPORTED_TARGET ${mod})
endforeach()

function(krv_link_core_libraries target)
  target_link_libraries(${target} PUBLIC PkgConfig::PNG Threads::Threads)
  foreach(mod ${KRV_CORE_PKG_MODULES})
    string(MAKE_C_IDENTIFIER "${mod}" var)
    if(${var}_FOUND)
      target_link_libraries(${target} PUBLIC PkgConfig::${var})
    endif()
  endforeach()
endfunction()
