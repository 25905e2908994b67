# Palette quantization for PNG compression, and the PNG writer it feeds.
pkg_check_modules(IMAGEQUANT REQUIRED IMPORTED_TARGET imagequant)
pkg_check_modules(LIBPNG REQUIRED IMPORTED_TARGET libpng)
target_link_libraries(velmora_deps INTERFACE PkgConfig::IMAGEQUANT PkgConfig::LIBPNG)
