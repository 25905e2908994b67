/*
 * Draws a text or picture mark over an RGBA raster with Cairo and Pango, either once or as a
 * rotated grid. draw_marks builds the mark, packs the raster into premultiplied Cairo words, draws
 * on that buffer band by band, and converts it back to straight RGBA. A mark draws itself around
 * the origin, so place_marks only moves and rotates the context before each draw. Library calls go
 * through the table that lib() returns, and draw_marks checks that it is loaded before anything
 * else runs.
 */
#include "watermark/draw.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "core/text.h"
#include "imaging/area_reduce.h"
#include "platform/text_library.h"

namespace velmora::watermark {

namespace {

using platform::TextLibrary;
const TextLibrary& lib() { return platform::text_library(); }

// Free names a member of the library table rather than a linked function, so the pointer is
// fetched through lib() at the moment of release.
template <class T, auto TextLibrary::*Free>
struct Deleter {
  void operator()(T* p) const {
    if (p) (lib().*Free)(p);
  }
};
using SurfacePtr = std::unique_ptr<cairo_surface_t, Deleter<cairo_surface_t, &TextLibrary::cairo_surface_destroy>>;
using CairoPtr = std::unique_ptr<cairo_t, Deleter<cairo_t, &TextLibrary::cairo_destroy>>;
using PatternPtr = std::unique_ptr<cairo_pattern_t, Deleter<cairo_pattern_t, &TextLibrary::cairo_pattern_destroy>>;
using FontOptionsPtr =
    std::unique_ptr<cairo_font_options_t, Deleter<cairo_font_options_t, &TextLibrary::cairo_font_options_destroy>>;
using FontDescPtr =
    std::unique_ptr<PangoFontDescription, Deleter<PangoFontDescription, &TextLibrary::pango_font_description_free>>;
// Drops one reference, so a GPtr may hold only an object whose reference the caller owns. The
// default font map belongs to Pango and is therefore kept as a plain pointer.
struct GObjectUnref {
  void operator()(gpointer p) const {
    if (p) lib().g_object_unref(p);
  }
};
template <class T>
using GPtr = std::unique_ptr<T, GObjectUnref>;

// A Cairo image surface is at most this many pixels a side; larger rasters are drawn in bands.
constexpr std::uint32_t kCairoMaxSide = 32767;
// Above this reduction a picture is averaged down once instead of being filtered at every mark.
constexpr double kPrescaleBelow = 0.5;

// Cairo keeps a pixel as one native-endian word A << 24 | R << 16 | G << 8 | B.
inline void store_word(std::uint8_t* out, unsigned r, unsigned g, unsigned b, unsigned a) {
  // Building the whole word first gives the right byte order on any machine; a little-endian one
  // stores B, G, R, A. memcpy is used because the byte buffer promises no alignment for a 32-bit
  // write.
  const std::uint32_t word = a << 24 | r << 16 | g << 8 | b;
  std::memcpy(out, &word, 4);
}

// Straight RGBA into Cairo's premultiplied words, with the rounding of premultiply_rgba.
void pack_straight(const std::uint8_t* rgba, std::uint8_t* out, std::size_t pixels) {
  for (std::size_t i = 0; i < pixels; ++i, rgba += 4, out += 4) {
    const unsigned a = rgba[3];
    if (a == 255) {
      store_word(out, rgba[0], rgba[1], rgba[2], 255);
    } else if (a == 0) {
      store_word(out, 0, 0, 0, 0);
    } else {
      // Adding 127 rounds to the nearest value: 200 at alpha 128 gives (25600 + 127) / 255 = 100.
      // The two branches above give the same results as this formula without the divisions.
      store_word(out, (rgba[0] * a + 127) / 255, (rgba[1] * a + 127) / 255, (rgba[2] * a + 127) / 255, a);
    }
  }
}

// For pixels whose colour is already multiplied by alpha: only the byte order changes. Using
// pack_straight on them would darken every translucent pixel twice.
void pack_premultiplied(const std::uint8_t* rgba, std::uint8_t* out, std::size_t pixels) {
  for (std::size_t i = 0; i < pixels; ++i, rgba += 4, out += 4) store_word(out, rgba[0], rgba[1], rgba[2], rgba[3]);
}

// Cairo's words back into premultiplied R, G, B, A bytes, in place.
void unpack_in_place(std::uint8_t* buf, std::size_t pixels) {
  for (std::size_t i = 0; i < pixels; ++i, buf += 4) {
    std::uint32_t word;
    // The word is read whole before any byte is written, because input and output are the same
    // four bytes.
    std::memcpy(&word, buf, 4);
    buf[0] = static_cast<std::uint8_t>(word >> 16);
    buf[1] = static_cast<std::uint8_t>(word >> 8);
    buf[2] = static_cast<std::uint8_t>(word);
    buf[3] = static_cast<std::uint8_t>(word >> 24);
  }
}

// One mark, drawn centred on the origin of the current user space.
class Mark {
 public:
  // Size of the unrotated box in image pixels; make sets it, and placement uses it for the centre,
  // the grid and the skip test.
  double w = 1, h = 1;
  virtual ~Mark() = default;
  virtual void draw(cairo_t* cr) const = 0;
};

class TextMark final : public Mark {
 public:
  static Result<std::unique_ptr<TextMark>> make(const MarkSpec& spec) {
    auto mark = std::make_unique<TextMark>();
    PangoFontMap* fonts = lib().pango_cairo_font_map_get_default();  // one per thread, owned by Pango
    mark->context_.reset(lib().pango_font_map_create_context(fonts));
    if (!mark->context_) return fail("cannot create text layout context");
    // Unhinted outlines and metrics, so layout is linear in the size and equal at every angle.
    FontOptionsPtr options(lib().cairo_font_options_create());
    lib().cairo_font_options_set_antialias(options.get(), CAIRO_ANTIALIAS_GRAY);
    lib().cairo_font_options_set_hint_style(options.get(), CAIRO_HINT_STYLE_NONE);
    lib().cairo_font_options_set_hint_metrics(options.get(), CAIRO_HINT_METRICS_OFF);
    lib().pango_cairo_context_set_font_options(mark->context_.get(), options.get());
    lib().pango_context_set_round_glyph_positions(mark->context_.get(), FALSE);

    const auto& c = *spec.config;
    const std::string_view family = c.font_family ? text::trim_unicode(*c.font_family) : std::string_view{};
    // A missing, blank or dot-led family name falls back to the generic sans-serif family.
    const bool system_font = family.empty() || family.front() == '.';
    FontDescPtr desc(lib().pango_font_description_new());
    lib().pango_font_description_set_family(desc.get(), system_font ? "sans-serif" : std::string(family).c_str());
    // An absolute size is in device units, so no screen resolution enters: 48 becomes 48 * 1024
    // Pango units, or 48 pixels.
    lib().pango_font_description_set_absolute_size(desc.get(), spec.size * PANGO_SCALE);
    // Only the generic family is test-loaded; a named family is left to Pango's own font matching.
    if (system_font) {
      GPtr<PangoFont> font(lib().pango_font_map_load_font(fonts, mark->context_.get(), desc.get()));
      if (!font) return fail("cannot create macOS system font");
    }

    mark->layout_.reset(lib().pango_layout_new(mark->context_.get()));
    if (!mark->layout_) return fail("cannot build attributed watermark string");
    lib().pango_layout_set_single_paragraph_mode(mark->layout_.get(), TRUE);  // the whole text is one line
    lib().pango_layout_set_font_description(mark->layout_.get(), desc.get());
    lib().pango_layout_set_text(mark->layout_.get(), c.text.data(), static_cast<int>(c.text.size()));

    PangoRectangle logical;
    lib().pango_layout_get_extents(mark->layout_.get(), nullptr, &logical);
    const double baseline = lib().pango_layout_get_baseline(mark->layout_.get()) / double(PANGO_SCALE);
    const double top = logical.y / double(PANGO_SCALE);
    // With a top of 0, a baseline of 40 and a height of 52, the ascent is 40 and the descent 12.
    // The logical rectangle is used, not the ink, so the box does not depend on which letters the
    // text has.
    const double ascent = baseline - top;
    const double descent = (logical.y + logical.height) / double(PANGO_SCALE) - baseline;
    // The lower bounds keep the box from collapsing when the layout has no width, as with an empty
    // text.
    mark->w = std::max(logical.width / double(PANGO_SCALE), 1.0);
    mark->h = std::max(ascent + descent, spec.size);
    // The glyph box (ascent over descent) is centred on the mark's centre.
    mark->x_ = -mark->w / 2 - logical.x / double(PANGO_SCALE);
    // With ascent 40 and descent 12 this is 14 - 40 = -26, so a layout 52 high runs from -26 to 26
    // around the centre.
    mark->y_ = (ascent - descent) / 2 - baseline;
    return mark;
  }

  void draw(cairo_t* cr) const override {
    lib().cairo_move_to(cr, x_, y_);
    lib().pango_cairo_show_layout(cr, layout_.get());
  }

 private:
  GPtr<PangoContext> context_;
  GPtr<PangoLayout> layout_;
  double x_ = 0, y_ = 0;  // where the layout's top-left corner goes
};

class ImageMark final : public Mark {
 public:
  static Result<std::unique_ptr<ImageMark>> make(const MarkSpec& spec) {
    auto mark = std::make_unique<ImageMark>();
    const PreparedWatermarkImage& image = *spec.image;
    mark->w = spec.size;
    // The size sets the width and the height follows the picture's proportions: a 400 by 100
    // picture at size 200 becomes 200 by 50. The picture's width must not be zero.
    mark->h = std::max(spec.size * image.height / image.width, 1.0);
    mark->opacity_ = spec.opacity;

    // A picture drawn at a fraction of its size is averaged down once, not filtered per mark.
    std::uint32_t pw = image.width, ph = image.height;
    const std::uint8_t* source = image.pixels.data();
    imaging::RgbaImage reduced;
    const double scale = std::max(mark->w / image.width, mark->h / image.height);
    if (scale < kPrescaleBelow) {
      // Two source pixels are kept for each drawn one, which leaves the filter detail for
      // rotation. A 1000 by 500 picture at size 200 has scale 0.2 and is reduced to 400 by 200;
      // the clamp prevents enlarging.
      pw = std::clamp<std::uint32_t>(static_cast<std::uint32_t>(std::ceil(mark->w * 2)), 1, image.width);
      ph = std::clamp<std::uint32_t>(static_cast<std::uint32_t>(std::ceil(mark->h * 2)), 1, image.height);
      imaging::RgbaImage whole{image.width, image.height, image.pixels};
      reduced = imaging::area_reduce(whole, pw, ph, /*premultiplied=*/true);
      mark->pixels_.resize(reduced.pixels.size());
      // The reduction takes premultiplied input, but its result is packed as straight colour,
      // unlike the untouched pixels in the other branch.
      pack_straight(reduced.pixels.data(), mark->pixels_.data(), static_cast<std::size_t>(pw) * ph);
    } else {
      mark->pixels_.resize(image.pixels.size());
      pack_premultiplied(source, mark->pixels_.data(), static_cast<std::size_t>(pw) * ph);
    }

    // The surface borrows pixels_ and does not copy it, so the vector must not be resized from
    // here on.
    mark->surface_.reset(lib().cairo_image_surface_create_for_data(mark->pixels_.data(), CAIRO_FORMAT_ARGB32,
                                                                   static_cast<int>(pw), static_cast<int>(ph),
                                                                   static_cast<int>(pw * 4)));
    // Cairo reports failure through the status of the object it returns, not through a null
    // pointer.
    if (pw > kCairoMaxSide || ph > kCairoMaxSide ||
        lib().cairo_surface_status(mark->surface_.get()) != CAIRO_STATUS_SUCCESS)
      return fail("cannot create watermark bitmap context");
    mark->pattern_.reset(lib().cairo_pattern_create_for_surface(mark->surface_.get()));
    if (lib().cairo_pattern_status(mark->pattern_.get()) != CAIRO_STATUS_SUCCESS)
      return fail("cannot snapshot watermark CGImage");
    lib().cairo_pattern_set_filter(mark->pattern_.get(), CAIRO_FILTER_GOOD);
    lib().cairo_pattern_set_extend(mark->pattern_.get(), CAIRO_EXTEND_PAD);  // edges stay opaque, the clip cuts them
    cairo_matrix_t m;
    // A pattern matrix maps user space to picture pixels, and the translation applies first. For a
    // 200 by 100 mark with a 400 by 200 picture, (-100, -50) maps to (0, 0) and (100, 50) to (400,
    // 200).
    lib().cairo_matrix_init_scale(&m, pw / mark->w, ph / mark->h);
    lib().cairo_matrix_translate(&m, mark->w / 2, mark->h / 2);
    lib().cairo_pattern_set_matrix(mark->pattern_.get(), &m);
    return mark;
  }

  void draw(cairo_t* cr) const override {
    // Only the part of the mark over the canvas becomes geometry: a mark far taller than the
    // image would otherwise leave Cairo's coordinate range.
    double x1, y1, x2, y2;
    lib().cairo_clip_extents(cr, &x1, &y1, &x2, &y2);
    // The clip is read in the mark's own rotated space. The extra unit on each side puts a cut
    // edge outside the visible area, so no soft edge shows there.
    const double left = std::max(-w / 2, x1 - 1), right = std::min(w / 2, x2 + 1);
    const double top = std::max(-h / 2, y1 - 1), bottom = std::min(h / 2, y2 + 1);
    if (left >= right || top >= bottom) return;
    lib().cairo_rectangle(cr, left, top, right - left, bottom - top);
    // This narrows the clip and the next line replaces the source, so the caller must wrap draw in
    // a save and restore, as place_marks does.
    lib().cairo_clip(cr);
    lib().cairo_set_source(cr, pattern_.get());
    lib().cairo_paint_with_alpha(cr, opacity_);
  }

 private:
  // Declared before the surface and the pattern so that it is destroyed after them, since the
  // surface points into it.
  imaging::PixelBytes pixels_;
  SurfacePtr surface_;
  PatternPtr pattern_;
  double opacity_ = 1;
};

// A rectangle of the canvas in image pixels, no side longer than kCairoMaxSide.
struct Band {
  std::uint32_t x0, y0, w, h;
};

// Places every mark over one band of the canvas, whose user space is the whole image's.
void place_marks(cairo_t* cr, const Mark& mark, const MarkSpec& spec, std::uint32_t W, std::uint32_t H,
                 const Band& band) {
  const auto& c = *spec.config;
  if (c.position == WatermarkPosition::Fixed) {
    // The centre is computed from the whole image, so each band draws the same mark and Cairo
    // drops what falls outside the band.
    const auto centre = geometry::fixed_centre(c, mark.w, mark.h, spec.radians, W, H);
    lib().cairo_save(cr);
    lib().cairo_translate(cr, centre.x, centre.y);
    lib().cairo_rotate(cr, spec.radians);
    mark.draw(cr);
    lib().cairo_restore(cr);
    return;
  }
  const auto grid = geometry::tile_grid(c, mark.w, mark.h, W, H);
  const double cs = std::cos(spec.radians), sn = std::sin(spec.radians);
  // Marks whose circle (with room for glyphs past the text box) misses the band are skipped.
  const double reach = std::hypot(mark.w, mark.h) / 2 + spec.size;
  lib().cairo_save(cr);
  lib().cairo_translate(cr, W / 2.0, H / 2.0);
  lib().cairo_rotate(cr, spec.radians);
  // Counts run both ways from the mark at the image centre, so nx = 3 gives 7 columns.
  for (int r = -grid.ny; r <= grid.ny; ++r) {
    for (int col = -grid.nx; col <= grid.nx; ++col) {
      const double ux = col * grid.cell_w, uy = r * grid.cell_h;
      // Repeats by hand the translation and rotation given to Cairo, only to test the cell against
      // the band, so the two must stay in step. At 90 degrees, ux = 100 lands 100 pixels below the
      // centre because y grows downwards.
      const double x = W / 2.0 + ux * cs - uy * sn, y = H / 2.0 + ux * sn + uy * cs;
      if (x + reach < band.x0 || x - reach > band.x0 + band.w || y + reach < band.y0 || y - reach > band.y0 + band.h)
        continue;
      lib().cairo_save(cr);
      lib().cairo_translate(cr, ux, uy);
      mark.draw(cr);
      lib().cairo_restore(cr);
    }
  }
  lib().cairo_restore(cr);
}

}  // namespace

Result<imaging::RgbaImage> draw_marks(const imaging::RgbaImage& raster, const MarkSpec& spec) {
  if (!lib().loaded) return fail("cannot load the text and drawing libraries");
  const std::uint32_t W = raster.width, H = raster.height;
  std::unique_ptr<Mark> mark;
  if (spec.image) {
    mark = TRY(ImageMark::make(spec));
  } else {
    mark = TRY(TextMark::make(spec));
  }

  const std::size_t pixels = static_cast<std::size_t>(W) * H;
  // The count was widened before multiplying, so large sides do not wrap in 32 bits. The check
  // must precede packing, which reads four bytes for each pixel.
  if (raster.pixels.size() < pixels * 4) return fail("cannot construct watermarked RGBA image");
  imaging::RgbaImage out = imaging::RgbaImage::uninitialised(W, H);
  pack_straight(raster.pixels.data(), out.pixels.data(), pixels);

  for (std::uint32_t y0 = 0; y0 < H; y0 += kCairoMaxSide) {
    for (std::uint32_t x0 = 0; x0 < W; x0 += kCairoMaxSide) {
      const Band band{x0, y0, std::min(kCairoMaxSide, W - x0), std::min(kCairoMaxSide, H - y0)};
      // The surface is a window into out: it starts at the band's first pixel but steps by the
      // full image's row length. An image 40000 wide gives bands of 32767 and 7233.
      SurfacePtr surface(lib().cairo_image_surface_create_for_data(
          out.pixels.data() + (static_cast<std::size_t>(y0) * W + x0) * 4, CAIRO_FORMAT_ARGB32,
          static_cast<int>(band.w), static_cast<int>(band.h), static_cast<int>(W * 4)));
      if (lib().cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS)
        return fail("cannot create sRGB bitmap context");
      CairoPtr cr(lib().cairo_create(surface.get()));
      if (lib().cairo_status(cr.get()) != CAIRO_STATUS_SUCCESS) return fail("cannot create sRGB bitmap context");
      // Puts the whole image's coordinates under the band, so marks that cross a seam continue in
      // the next band.
      lib().cairo_translate(cr.get(), -static_cast<double>(x0), -static_cast<double>(y0));
      // Text is painted with this colour and opacity; a picture sets its own source and applies
      // its opacity itself.
      lib().cairo_set_source_rgba(cr.get(), spec.color.r / 255.0, spec.color.g / 255.0, spec.color.b / 255.0,
                                  spec.opacity);
      place_marks(cr.get(), *mark, spec, W, H, band);
      // Pending drawing must reach the buffer before the pixels are read directly below.
      lib().cairo_surface_flush(surface.get());
    }
  }

  // Runs once after all bands, as they share the buffer. The words must become R, G, B, A bytes
  // before the colour is divided by alpha.
  unpack_in_place(out.pixels.data(), pixels);
  imaging::unpremultiply_rgba(out.pixels);
  return out;
}

}  // namespace velmora::watermark
