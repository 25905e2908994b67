/*
 * Classifies embedded ICC profiles and converts pixels to sRGB through lcms2. Classification
 * renders a profile's pure red, green and blue to chromaticities, compares them with the sRGB
 * triangle, and uses probe colours only when all three primaries coincide with it. Conversion
 * works in place, in bands that may run on several threads sharing one transform. CMYK input falls
 * back to plain arithmetic when no profile transform is available. The sRGB primaries and the
 * Display P3 profile are computed on first use and kept for later calls.
 */
#include "imaging/colour.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <vector>

#include <lcms2.h>

#include "core/parallel.h"

namespace velmora::imaging::colour {
namespace {

// An lcms2 handle released with its own function.
template <class H, auto Release>
struct Owned {
  // Null stands for a handle lcms2 could not create, so callers test h before use. Copying is
  // deleted because two owners would release the same handle twice; open_profile can still return
  // one by value, since the result is constructed directly in the caller.
  H h = nullptr;
  explicit Owned(H handle) : h(handle) {}
  Owned(const Owned&) = delete;
  Owned& operator=(const Owned&) = delete;
  ~Owned() {
    if (h) Release(h);
  }
};
using Profile = Owned<cmsHPROFILE, cmsCloseProfile>;
using Transform = Owned<cmsHTRANSFORM, cmsDeleteTransform>;

Profile open_profile(ByteView icc) {
  if (icc.empty()) return Profile(nullptr);
  return Profile(cmsOpenProfileFromMem(icc.data(), static_cast<cmsUInt32Number>(icc.size())));
}

struct Xy {
  double x = 0;
  double y = 0;
};
using Primaries = std::array<Xy, 3>;

// Pure red, green and blue of an RGB profile rendered to XYZ (D50, relative colorimetric).
std::optional<Primaries> primaries_of(cmsHPROFILE rgb) {
  Profile xyz(cmsCreateXYZProfile());
  Transform t(cmsCreateTransform(rgb, TYPE_RGB_DBL, xyz.h, TYPE_XYZ_DBL, INTENT_RELATIVE_COLORIMETRIC,
                                 cmsFLAGS_NOCACHE));
  if (!t.h) return std::nullopt;
  const double in[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  cmsCIEXYZ out[3];
  cmsDoTransform(t.h, in, out, 3);
  Primaries p;
  for (int i = 0; i < 3; ++i) {
    const double sum = out[i].X + out[i].Y + out[i].Z;
    // Dividing by a sum near zero would give a meaningless chromaticity. Written as a negation,
    // the test also rejects NaN.
    if (!(sum > 1e-9)) return std::nullopt;
    p[i] = {out[i].X / sum, out[i].Y / sum};
  }
  return p;
}

const Primaries& srgb_primaries() {
  static const Primaries p = [] {
    Profile srgb(cmsCreate_sRGBProfile());
    // The fixed values stand in if lcms2 cannot render its own sRGB profile; they are relative to
    // D50 like the measured ones.
    return primaries_of(srgb.h).value_or(Primaries{Xy{0.648, 0.331}, Xy{0.321, 0.598}, Xy{0.156, 0.066}});
  }();
  return p;
}

// How far a point lies outside a triangle (0 when inside): the largest outward distance to the
// lines of its edges.
double distance_outside(const Primaries& tri, Xy p) {
  double outside = 0;
  const double area = (tri[1].x - tri[0].x) * (tri[2].y - tri[0].y) - (tri[2].x - tri[0].x) * (tri[1].y - tri[0].y);
  // The sign of the area tells the winding, so the corners may come in either order.
  const double orient = area >= 0 ? 1.0 : -1.0;
  for (int i = 0; i < 3; ++i) {
    const Xy a = tri[i], b = tri[(i + 1) % 3];
    const double ex = b.x - a.x, ey = b.y - a.y;
    const double len = std::hypot(ex, ey);
    if (len == 0) continue;
    // Positive on the inner side for a counter-clockwise triangle.
    const double side = orient * (ex * (p.y - a.y) - ey * (p.x - a.x)) / len;
    // For the triangle (0,0), (1,0), (0,1) and the point (0.5, -0.1), the first edge gives side
    // -0.1 and the others are positive, so the result is 0.1.
    outside = std::max(outside, -side);
  }
  return outside;
}

bool renders_as_srgb(cmsHPROFILE source) {
  Profile srgb(cmsCreate_sRGBProfile());
  Transform t(cmsCreateTransform(source, TYPE_RGB_8, srgb.h, TYPE_RGB_8, INTENT_RELATIVE_COLORIMETRIC,
                                 cmsFLAGS_NOCACHE));
  if (!t.h) return false;
  std::vector<std::uint8_t> probe;
  // 18 greys from 0 to 255 expose a differing tone curve; the mixed colours below also exercise
  // the channels together. A difference of one level per channel is accepted as rounding.
  for (int v = 0; v <= 255; v += 15) probe.insert(probe.end(), {std::uint8_t(v), std::uint8_t(v), std::uint8_t(v)});
  const std::uint8_t mixed[][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {200, 120, 40}, {30, 160, 220},
                                   {90, 40, 140}, {250, 230, 10}, {12, 80, 30}};
  for (const auto& c : mixed) probe.insert(probe.end(), c, c + 3);
  std::vector<std::uint8_t> out(probe.size());
  cmsDoTransform(t.h, probe.data(), out.data(), static_cast<cmsUInt32Number>(probe.size() / 3));
  for (std::size_t i = 0; i < probe.size(); ++i)
    if (std::abs(int(probe[i]) - int(out[i])) > 1) return false;
  return true;
}

// Runs a transform over a contiguous run of 4-byte pixels, in bands of a million pixels spread
// over threads for large rasters (a transform may be used from several threads at once).
void run_transform(cmsHTRANSFORM t, std::uint8_t* pixels, std::size_t count) {
  constexpr std::size_t kBandPixels = 1 << 20;
  const std::size_t bands = (count + kBandPixels - 1) / kBandPixels;
  parallel_for(bands, parallel_threads(bands, double(count), double(kBandPixels)), [&](std::size_t i) {
    // The last band takes what is left: 2,500,000 pixels make two full bands and one of 402,848.
    const std::size_t start = i * kBandPixels, n = std::min(kBandPixels, count - start);
    cmsDoTransform(t, pixels + start * 4, pixels + start * 4, static_cast<cmsUInt32Number>(n));
  });
}

}  // namespace

// One primary too far outside settles Wide at once. Primaries within the tolerance of sRGB's are
// not enough for Srgb: the probes must match too, so the same primaries with another curve end as
// Narrow.
ProfileClass classify_profile(ByteView icc) {
  Profile p = open_profile(icc);
  if (!p.h || cmsGetColorSpace(p.h) != cmsSigRgbData) return ProfileClass::Unusable;
  const auto prim = primaries_of(p.h);
  if (!prim) return ProfileClass::Unusable;
  const Primaries& srgb = srgb_primaries();
  bool on_srgb = true;
  for (int i = 0; i < 3; ++i) {
    if (distance_outside(srgb, (*prim)[i]) > kGamutTolerance) return ProfileClass::Wide;
    on_srgb = on_srgb && std::hypot((*prim)[i].x - srgb[i].x, (*prim)[i].y - srgb[i].y) <= kGamutTolerance;
  }
  return on_srgb && renders_as_srgb(p.h) ? ProfileClass::Srgb : ProfileClass::Narrow;
}

// Every failure returns before the first pixel is written, which is what leaves the raster
// unchanged on false. The profile's class is not consulted, so wide gamut profiles are converted
// as well.
bool convert_to_srgb(RgbaImage& raster, ByteView icc) {
  Profile source = open_profile(icc);
  if (!source.h || cmsGetColorSpace(source.h) != cmsSigRgbData) return false;
  Profile srgb(cmsCreate_sRGBProfile());
  Transform t(cmsCreateTransform(source.h, TYPE_RGBA_8, srgb.h, TYPE_RGBA_8, INTENT_PERCEPTUAL,
                                 cmsFLAGS_COPY_ALPHA | cmsFLAGS_NOCACHE));
  if (!t.h) return false;
  run_transform(t.h, raster.pixels.data(), std::size_t{raster.width} * raster.height);
  return true;
}

void cmyk_to_rgba(RgbaImage& raster, bool inverted, ByteView cmyk_profile) {
  const std::size_t count = std::size_t{raster.width} * raster.height;
  std::uint8_t* px = raster.pixels.data();
  Profile source = open_profile(cmyk_profile);
  if (source.h && cmsGetColorSpace(source.h) == cmsSigCmykData) {
    Profile srgb(cmsCreate_sRGBProfile());
    // The output's fourth byte is not written by the transform: alpha is set afterwards.
    Transform t(cmsCreateTransform(source.h, inverted ? TYPE_CMYK_8_REV : TYPE_CMYK_8, srgb.h, TYPE_RGBA_8,
                                   INTENT_PERCEPTUAL, cmsFLAGS_NOCACHE));
    // If the transform could not be built, control falls through to the ink formula; the pixels
    // are still untouched then.
    if (t.h) {
      run_transform(t.h, px, count);
      for (std::size_t i = 0; i < count; ++i) px[i * 4 + 3] = 255;
      return;
    }
  }
  for (std::size_t i = 0; i < count; ++i, px += 4) {
    // Here k is the light that black lets through, not the ink. With samples that are not
    // inverted, c = 55 and black = 51 give k = 204 and (200 × 204 + 127) / 255 = 160. The black
    // sample shares its byte with the alpha, so it is read before that byte is set to 255.
    const unsigned k = 255u - (inverted ? 255u - px[3] : px[3]);
    for (int c = 0; c < 3; ++c) {
      const unsigned ink = inverted ? 255u - px[c] : px[c];
      px[c] = static_cast<std::uint8_t>(((255u - ink) * k + 127u) / 255u);
    }
    px[3] = 255;
  }
}

// Any failure that is detected yields an empty buffer, and the static keeps that result for the
// rest of the process, so callers must allow for empty bytes.
const Bytes& display_p3_profile() {
  static const Bytes profile = [] {
    cmsCIExyY white{0.3127, 0.3290, 1.0};
    cmsCIExyYTRIPLE primaries{{0.680, 0.320, 1.0}, {0.265, 0.690, 1.0}, {0.150, 0.060, 1.0}};
    // The parameters of lcms2's curve type 4: exponent, scale, offset, linear slope and threshold.
    // Inputs below 0.04045 are divided by 12.92; the rest become ((x + 0.055) / 1.055) to the
    // power 2.4.
    const cmsFloat64Number srgb_curve[5] = {2.4, 1 / 1.055, 0.055 / 1.055, 1 / 12.92, 0.04045};
    cmsToneCurve* curve = cmsBuildParametricToneCurve(nullptr, 4, srgb_curve);
    cmsToneCurve* curves[3] = {curve, curve, curve};
    Profile p(cmsCreateRGBProfile(&white, &primaries, curves));
    // All three channels point to this one curve, so it is freed once, after the profile has taken
    // its own copy.
    cmsFreeToneCurve(curve);
    Bytes out;
    if (!p.h) return out;
    cmsMLU* desc = cmsMLUalloc(nullptr, 1);
    cmsMLUsetASCII(desc, "en", "US", "Display P3");
    cmsWriteTag(p.h, cmsSigProfileDescriptionTag, desc);
    cmsMLUfree(desc);
    cmsUInt32Number size = 0;
    // The call with a null buffer only reports the size needed; the second call fills the buffer.
    if (!cmsSaveProfileToMem(p.h, nullptr, &size) || size == 0) return out;
    out.resize(size);
    if (!cmsSaveProfileToMem(p.h, out.data(), &size)) out.clear();
    return out;
  }();
  return profile;
}

}  // namespace velmora::imaging::colour
