# Palette quantization for PNG compression.
pkg_check_modules(IMAGEQUANT REQUIRED IMPORTED_TARGET imagequant)
target_link_libraries(velmora_deps INTERFACE PkgConfig::IMAGEQUANT)
