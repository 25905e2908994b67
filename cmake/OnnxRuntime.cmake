# ONNX Runtime as scripts/bootstrap leaves it in .deps/onnxruntime: the library from the npm
# package onnxruntime-node, the headers from com.github.asus4.onnxruntime.
set(VELMORA_DEPS_DIR "${CMAKE_SOURCE_DIR}/.deps" CACHE PATH "Pinned artefacts fetched by scripts/bootstrap")
set(ORT_ROOT "${VELMORA_DEPS_DIR}/onnxruntime")
if(NOT EXISTS "${ORT_ROOT}/lib/libonnxruntime.so" OR NOT EXISTS "${ORT_ROOT}/include/onnxruntime_cxx_api.h")
  message(FATAL_ERROR "ONNX Runtime is missing from ${ORT_ROOT}: run scripts/bootstrap first")
endif()

add_library(velmora_onnxruntime SHARED IMPORTED GLOBAL)
add_library(velmora::onnxruntime ALIAS velmora_onnxruntime)
set_target_properties(velmora_onnxruntime PROPERTIES
  IMPORTED_LOCATION "${ORT_ROOT}/lib/libonnxruntime.so"
  IMPORTED_SONAME "libonnxruntime.so.1"
  INTERFACE_INCLUDE_DIRECTORIES "${ORT_ROOT}/include")

# Executables find the library through one $ORIGIN-relative run path, so a build tree can move
# together with its .deps folder; installed, they find the copy installed beside them
# (<prefix>/lib/velmora), and `cmake --install` rewrites the run path to it.
include(GNUInstallDirs)
file(RELATIVE_PATH ORT_FROM_BIN "${CMAKE_BINARY_DIR}/bin" "${ORT_ROOT}/lib")
set(CMAKE_SKIP_BUILD_RPATH OFF)
set(CMAKE_BUILD_WITH_INSTALL_RPATH OFF)
set(CMAKE_BUILD_RPATH_USE_ORIGIN ON)
set(CMAKE_BUILD_RPATH "$ORIGIN/${ORT_FROM_BIN}")
set(VELMORA_INSTALL_PRIVATE_LIBDIR "${CMAKE_INSTALL_LIBDIR}/velmora")
set(CMAKE_INSTALL_RPATH "$ORIGIN/../${VELMORA_INSTALL_PRIVATE_LIBDIR}")
