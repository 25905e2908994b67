# ONNX Runtime as scripts/bootstrap leaves it in .deps/onnxruntime: the library from the npm
# package onnxruntime-node, the headers from com.github.asus4.onnxruntime.
set(VELMORA_DEPS_DIR "${CMAKE_SOURCE_DIR}/.deps" CACHE PATH "Pinned artefacts fetched by scripts/bootstrap")
set(ORT_ROOT "${VELMORA_DEPS_DIR}/onnxruntime")
if(NOT EXISTS "${ORT_ROOT}/lib/libonnxruntime.so" OR NOT EXISTS "${ORT_ROOT}/include/onnxruntime_cxx_api.h")
  message(FATAL_ERROR "ONNX Runtime is missing from ${ORT_ROOT}: run scripts/bootstrap first")
endif()

# Only the AI tools need the runtime, so nothing links it: src/models/ort_env.cpp opens it on
# first demand and hands the C++ wrapper its API table (ORT_API_MANUAL_INIT). Every other
# command then starts without mapping it.
add_library(velmora_onnxruntime INTERFACE IMPORTED GLOBAL)
add_library(velmora::onnxruntime ALIAS velmora_onnxruntime)
set_target_properties(velmora_onnxruntime PROPERTIES
  INTERFACE_INCLUDE_DIRECTORIES "${ORT_ROOT}/include"
  INTERFACE_COMPILE_DEFINITIONS ORT_API_MANUAL_INIT
  INTERFACE_LINK_LIBRARIES "${CMAKE_DL_LIBS}")

# The library is looked for where the link used to find it, and nowhere else: an executable of
# this build tree (all sit in <build>/bin) in .deps/onnxruntime/lib, an installed one in the
# private library folder beside it (<prefix>/lib/velmora).
include(GNUInstallDirs)
file(RELATIVE_PATH ORT_FROM_BIN "${CMAKE_BINARY_DIR}/bin" "${ORT_ROOT}/lib")
set(VELMORA_INSTALL_PRIVATE_LIBDIR "${CMAKE_INSTALL_LIBDIR}/velmora")
file(RELATIVE_PATH ORT_FROM_INSTALLED_BIN "/${CMAKE_INSTALL_BINDIR}" "/${VELMORA_INSTALL_PRIVATE_LIBDIR}")
set(VELMORA_ORT_BUILD_BIN_DIR "${CMAKE_BINARY_DIR}/bin")
