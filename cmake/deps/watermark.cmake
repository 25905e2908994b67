# Watermark: text layout and drawing (Pango over Cairo) and the font list (fontconfig). Only the
# headers: src/platform/text_library.cpp opens the libraries on first use, so a process that
# draws no text never maps them (the window has them through GTK anyway).
pkg_check_modules(WATERMARK_LIBS REQUIRED pangocairo cairo fontconfig)
target_include_directories(velmora_deps SYSTEM INTERFACE ${WATERMARK_LIBS_INCLUDE_DIRS})
target_compile_options(velmora_deps INTERFACE ${WATERMARK_LIBS_CFLAGS_OTHER})
target_link_libraries(velmora_deps INTERFACE ${CMAKE_DL_LIBS})
