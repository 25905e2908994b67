# Imaging: the system decoders and colour library, and the static mozjpeg encoder that
# scripts/bootstrap builds into .deps/mozjpeg with every symbol renamed to moz_*.
pkg_check_modules(IMAGING_LIBS REQUIRED IMPORTED_TARGET
  libjpeg libpng16 zlib libwebp libwebpdemux libheif libtiff-4 lcms2)
find_library(GIF_LIBRARY gif REQUIRED)
find_path(GIF_INCLUDE_DIR gif_lib.h REQUIRED)

set(MOZJPEG_ROOT "${VELMORA_DEPS_DIR}/mozjpeg")
if(NOT EXISTS "${MOZJPEG_ROOT}/lib/libmozjpeg.a" OR NOT EXISTS "${MOZJPEG_ROOT}/include/mozjpeg/moz_prefix.h")
  message(FATAL_ERROR "mozjpeg is missing from ${MOZJPEG_ROOT}: run scripts/bootstrap first")
endif()
add_library(velmora_mozjpeg STATIC IMPORTED GLOBAL)
set_target_properties(velmora_mozjpeg PROPERTIES
  IMPORTED_LOCATION "${MOZJPEG_ROOT}/lib/libmozjpeg.a"
  INTERFACE_INCLUDE_DIRECTORIES "${MOZJPEG_ROOT}/include")
set(VELMORA_CJPEG "${MOZJPEG_ROOT}/bin/cjpeg" CACHE FILEPATH "mozjpeg's cjpeg, built from the same source (benchmarks)")

target_include_directories(velmora_deps INTERFACE ${GIF_INCLUDE_DIR})
target_link_libraries(velmora_deps INTERFACE velmora_mozjpeg PkgConfig::IMAGING_LIBS ${GIF_LIBRARY})
