# The desktop shell. What the command layer needs (asset decompression, update downloads and
# signatures) goes to every executable; GTK and WebKit only to the window (velmora_gtk_deps),
# so the headless runner never loads them.
pkg_check_modules(SHELL_CORE REQUIRED IMPORTED_TARGET libbrotlidec libcurl libsodium)
target_link_libraries(velmora_deps INTERFACE PkgConfig::SHELL_CORE)

# The encoder builds the asset table (and the tests make their own streams with it).
pkg_check_modules(SHELL_BROTLI_ENC REQUIRED IMPORTED_TARGET libbrotlienc)
target_link_libraries(velmora_deps INTERFACE PkgConfig::SHELL_BROTLI_ENC)
pkg_check_modules(SHELL_GTK REQUIRED IMPORTED_TARGET gtk+-3.0 webkit2gtk-4.1 gio-unix-2.0)
add_library(velmora_gtk_deps INTERFACE)
target_link_libraries(velmora_gtk_deps INTERFACE PkgConfig::SHELL_GTK)

# The updater's feed server and the key that every update must be signed with. The key is the
# base64 text of a minisign public-key file; only its public half is ever part of the project.
set(VELMORA_UPDATES_SERVER "https://download.velmora.app" CACHE STRING "Server of the release feed")
set(VELMORA_UPDATER_PUBKEY "dW50cnVzdGVkIGNvbW1lbnQ6IG1pbmlzaWduIHB1YmxpYyBrZXkgNzJFNUVDQzY2NDVERDVFRQpSV1R1MVYxa3h1emxjcHhJWVJ3UlYwY2VNQXM1RzI4OTNXMGhRc1grb05ucjB5SzFWKzF3c1BwQgo=" CACHE STRING "Minisign public key (base64 of the key file) that updates must verify against")
# Development builds load the page from the local development server instead of the asset table.
option(VELMORA_DEV_SERVER "Load the interface from http://127.0.0.1:1420/ (development builds)" OFF)

if(VELMORA_DEV_SERVER)
  set(VELMORA_DEV_SERVER_FLAG 1)
else()
  set(VELMORA_DEV_SERVER_FLAG 0)
endif()
file(MAKE_DIRECTORY "${CMAKE_BINARY_DIR}/generated")
file(CONFIGURE OUTPUT "${CMAKE_BINARY_DIR}/generated/shell_settings.h" CONTENT
"#pragma once
// Build settings of the desktop shell (cmake/deps/shell.cmake).
#define VELMORA_UPDATES_SERVER \"@VELMORA_UPDATES_SERVER@\"
#define VELMORA_UPDATER_PUBKEY \"@VELMORA_UPDATER_PUBKEY@\"
#define VELMORA_DEV_SERVER_ENABLED @VELMORA_DEV_SERVER_FLAG@
" @ONLY)
