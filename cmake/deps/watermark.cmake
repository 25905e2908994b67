# Watermark: text layout and drawing (Pango over Cairo) and the font list (fontconfig).
pkg_check_modules(WATERMARK_LIBS REQUIRED IMPORTED_TARGET pangocairo cairo fontconfig)
target_link_libraries(velmora_deps INTERFACE PkgConfig::WATERMARK_LIBS)
