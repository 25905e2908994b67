# The libraries every part of the system links, gathered in one interface target. Each area of
# the system adds its own in cmake/deps/<area>.cmake (included in name order).
find_package(Threads REQUIRED)
find_package(nlohmann_json 3.11 REQUIRED)
find_package(fmt REQUIRED)
find_package(PkgConfig REQUIRED)

add_library(velmora_deps INTERFACE)
add_library(velmora::deps ALIAS velmora_deps)
target_link_libraries(velmora_deps INTERFACE Threads::Threads nlohmann_json::nlohmann_json fmt::fmt)

include(OnnxRuntime)
target_link_libraries(velmora_deps INTERFACE velmora::onnxruntime)

file(GLOB velmora_dep_files CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/cmake/deps/*.cmake)
list(SORT velmora_dep_files)
foreach(f ${velmora_dep_files})
  include(${f})
endforeach()

# The web-view library's version is reported by app_info; the window itself links it.
pkg_check_modules(WEBKIT QUIET webkit2gtk-4.1)
if(WEBKIT_FOUND)
  set(VELMORA_WEBVIEW_VERSION "${WEBKIT_VERSION}")
else()
  set(VELMORA_WEBVIEW_VERSION "unknown")
endif()
