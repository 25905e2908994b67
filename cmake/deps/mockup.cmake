# Device mockups: the device-frame server's base address (VELMORA_MOCKUPS_URL in the environment
# overrides it at run time; tests point it at a server on 127.0.0.1), the built-in catalog
# snapshot and the art-background table the interface embeds too.
set(VELMORA_MOCKUPS_URL "https://downloads.velmora.app" CACHE STRING "Base address of the device-frame server")
target_compile_definitions(velmora_deps INTERFACE VELMORA_MOCKUPS_URL_DEFAULT="${VELMORA_MOCKUPS_URL}")
cmake_language(DEFER DIRECTORY "${CMAKE_SOURCE_DIR}" CALL
  velmora_embed velmora_core device_frames_snapshot "${CMAKE_SOURCE_DIR}/config/device-frames-snapshot.json")
cmake_language(DEFER DIRECTORY "${CMAKE_SOURCE_DIR}" CALL
  velmora_embed velmora_core mockup_art_presets "${CMAKE_SOURCE_DIR}/config/mockup-art-presets.json")
