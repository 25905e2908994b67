# Model manager and inference runtime: libcurl for downloads, OpenSSL for SHA-256 (only its
# headers: src/platform/crypto_library.cpp opens libcrypto on first use), and the compiled-in
# model catalog.
pkg_check_modules(CURL REQUIRED IMPORTED_TARGET libcurl)
find_package(OpenSSL REQUIRED COMPONENTS Crypto)
target_include_directories(velmora_deps SYSTEM INTERFACE ${OPENSSL_INCLUDE_DIR})
target_link_libraries(velmora_deps INTERFACE PkgConfig::CURL ${CMAKE_DL_LIBS})

# The download server's base address; VELMORA_MODELS_URL in the environment overrides it at run
# time (tests point it at a server on 127.0.0.1).
set(VELMORA_MODELS_URL "https://downloads.velmora.app" CACHE STRING "Base address of the model download server")

# The catalog as compiled in: config/models.json with the server's address and the digests of
# config/model-digests.sha256 (a release input) written into it.
set(models_catalog_in "${CMAKE_SOURCE_DIR}/config/models.json")
set(models_digests_in "${CMAKE_SOURCE_DIR}/config/model-digests.sha256")
set_property(DIRECTORY "${CMAKE_SOURCE_DIR}" APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
  "${models_catalog_in}" "${models_digests_in}")
file(READ "${models_catalog_in}" models_catalog)
string(REPLACE "@VELMORA_MODELS_URL@" "${VELMORA_MODELS_URL}" models_catalog "${models_catalog}")
file(STRINGS "${models_digests_in}" models_digest_lines)
set(models_placeholder_digests OFF)
foreach(line IN LISTS models_digest_lines)
  if(line MATCHES "^#" OR line STREQUAL "")
    continue()
  endif()
  if(NOT line MATCHES "^([0-9a-fA-F]+)  \\*?(.+)$")
    message(FATAL_ERROR "config/model-digests.sha256: not a digest line: ${line}")
  endif()
  string(TOLOWER "${CMAKE_MATCH_1}" digest)
  set(digest_file "${CMAKE_MATCH_2}")
  string(LENGTH "${digest}" digest_length)
  if(NOT digest_length EQUAL 64)
    message(FATAL_ERROR "config/model-digests.sha256: not a SHA-256 digest: ${line}")
  endif()
  if(digest MATCHES "^0+$")
    set(models_placeholder_digests ON)
  endif()
  string(REPLACE "@sha256:${digest_file}@" "${digest}" models_catalog "${models_catalog}")
endforeach()
if(models_catalog MATCHES "@sha256:([^@]+)@")
  message(FATAL_ERROR "config/model-digests.sha256 lacks the digest of ${CMAKE_MATCH_1}")
endif()
if(models_placeholder_digests)
  message(STATUS "Model digests are placeholders: downloads from the real server fail verification")
endif()
file(CONFIGURE OUTPUT "${CMAKE_BINARY_DIR}/generated/config/models.json" CONTENT "${models_catalog}" @ONLY)

# velmora_core is declared after the dependency files are read: embed once it exists.
cmake_language(DEFER DIRECTORY "${CMAKE_SOURCE_DIR}" CALL
  velmora_embed velmora_core models_catalog "${CMAKE_BINARY_DIR}/generated/config/models.json")
