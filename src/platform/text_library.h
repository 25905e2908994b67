/*
 * Lists the library functions used for text as macros, grouped by the shared library each is
 * looked up in, and declares the table that holds them. The lists drive two expansions that must
 * agree: the struct applies the combined list to declare its members, and text_library() applies
 * the five separate lists to fill them. A function added to one of the five lists therefore
 * reaches both places.
 */
#pragma once
// Pango, Cairo and fontconfig are opened on first use instead of being linked: with GLib,
// HarfBuzz, FreeType and the X client libraries they are some thirty-five libraries, over half
// of what every process start would map, and only text marks, bar text and the font list use them.

#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>

#include "platform/dynamic_library.h"

namespace velmora::platform {

// X is the name of a macro taking one function name, so the same list can declare or resolve,
// depending on what is passed. Cairo constructors report failure through an error object rather
// than null, so their results are tested with the status functions.
#define VELMORA_CAIRO_FUNCTIONS(X)       \
  X(cairo_clip)                          \
  X(cairo_clip_extents)                  \
  X(cairo_create)                        \
  X(cairo_destroy)                       \
  X(cairo_font_options_create)           \
  X(cairo_font_options_destroy)          \
  X(cairo_font_options_set_antialias)    \
  X(cairo_font_options_set_hint_metrics) \
  X(cairo_font_options_set_hint_style)   \
  X(cairo_image_surface_create)          \
  X(cairo_image_surface_create_for_data) \
  X(cairo_image_surface_get_data)        \
  X(cairo_image_surface_get_stride)      \
  X(cairo_matrix_init_scale)             \
  X(cairo_matrix_translate)              \
  X(cairo_move_to)                       \
  X(cairo_paint_with_alpha)              \
  X(cairo_pattern_create_for_surface)    \
  X(cairo_pattern_destroy)               \
  X(cairo_pattern_set_extend)            \
  X(cairo_pattern_set_filter)            \
  X(cairo_pattern_set_matrix)            \
  X(cairo_pattern_status)                \
  X(cairo_rectangle)                     \
  X(cairo_restore)                       \
  X(cairo_rotate)                        \
  X(cairo_save)                          \
  X(cairo_set_source)                    \
  X(cairo_set_source_rgb)                \
  X(cairo_set_source_rgba)               \
  X(cairo_status)                        \
  X(cairo_surface_destroy)               \
  X(cairo_surface_flush)                 \
  X(cairo_surface_mark_dirty)            \
  X(cairo_surface_status)                \
  X(cairo_translate)

// Layouts, contexts and fonts are GObjects, released with g_object_unref; font descriptions are
// not, and have their own free function.
#define VELMORA_PANGO_FUNCTIONS(X)            \
  X(pango_context_set_round_glyph_positions)  \
  X(pango_font_description_free)              \
  X(pango_font_description_new)               \
  X(pango_font_description_set_absolute_size) \
  X(pango_font_description_set_family)        \
  X(pango_font_description_set_weight)        \
  X(pango_font_map_create_context)            \
  X(pango_font_map_load_font)                 \
  X(pango_layout_get_baseline)                \
  X(pango_layout_get_extents)                 \
  X(pango_layout_new)                         \
  X(pango_layout_set_font_description)        \
  X(pango_layout_set_single_paragraph_mode)   \
  X(pango_layout_set_text)

// These live in a shared library of their own and are resolved through its handle, not Pango's or
// Cairo's.
#define VELMORA_PANGOCAIRO_FUNCTIONS(X)   \
  X(pango_cairo_context_set_font_options) \
  X(pango_cairo_create_layout)            \
  X(pango_cairo_font_map_get_default)     \
  X(pango_cairo_show_layout)

#define VELMORA_GOBJECT_FUNCTIONS(X) X(g_object_unref)

// FcStrListDone frees the iterator but not the string set under it, which FcStrSetDestroy
// releases.
#define VELMORA_FONTCONFIG_FUNCTIONS(X) \
  X(FcFontList)                         \
  X(FcFontSetDestroy)                   \
  X(FcGetDefaultLangs)                  \
  X(FcInit)                             \
  X(FcInitBringUptoDate)                \
  X(FcObjectSetBuild)                   \
  X(FcObjectSetDestroy)                 \
  X(FcPatternCreate)                    \
  X(FcPatternDestroy)                   \
  X(FcPatternGetInteger)                \
  X(FcPatternGetString)                 \
  X(FcStrListCreate)                    \
  X(FcStrListDone)                      \
  X(FcStrListNext)                      \
  X(FcStrSetDestroy)

// A new library needs its list added here and its own open and resolve step in text_library().
#define VELMORA_TEXT_FUNCTIONS(X) \
  VELMORA_CAIRO_FUNCTIONS(X)      \
  VELMORA_PANGO_FUNCTIONS(X)      \
  VELMORA_PANGOCAIRO_FUNCTIONS(X) \
  VELMORA_GOBJECT_FUNCTIONS(X)    \
  VELMORA_FONTCONFIG_FUNCTIONS(X)

struct TextLibrary {
  // Test this before using a member: when a library fails to open, the table is returned before a
  // single name is resolved.
  bool loaded = false;
  VELMORA_TEXT_FUNCTIONS(VELMORA_LIBRARY_FUNCTION)
};

// The libraries' functions, opened once; `loaded` is false when any of them cannot be opened.
const TextLibrary& text_library();

}  // namespace velmora::platform
