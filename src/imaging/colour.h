#pragma once
// Colour management of decoded rasters (lcms2): which embedded profiles are wide gamut, the
// conversion of everything else to sRGB, CMYK to RGB, and the Display P3 profile.

#include "imaging/image.h"

namespace velmora::imaging::colour {

enum class ProfileClass {
  Unusable,  // not an RGB profile lcms2 can build a transform from: the pixels are taken as sRGB
  Srgb,      // renders like sRGB: nothing to convert
  Narrow,    // inside sRGB's gamut but not sRGB itself (other curves or white): converted
  Wide,      // reaches colours outside sRGB: kept when the caller asks, else converted
};

// The rule for "wide gamut": the profile's red, green and blue primaries (the colours of pure
// R, G and B as lcms2 renders them to XYZ, relative colorimetric, so matrix and table profiles
// are judged alike) are placed in CIE xy chromaticity beside sRGB's primaries rendered the same
// way. The profile is wide gamut when any of its primaries lies outside sRGB's triangle by more
// than kGamutTolerance: such a space holds colours sRGB cannot show. Profiles whose primaries
// sit on sRGB's (within the tolerance) are compared pixel for pixel on a set of probe colours to
// tell sRGB itself from look-alikes with other tone curves.
inline constexpr double kGamutTolerance = 0.005;

ProfileClass classify_profile(ByteView icc);

// Converts the raster's colours in place from the profile's space to sRGB (perceptual intent,
// alpha untouched). False when the profile cannot be used; the raster is then unchanged.
bool convert_to_srgb(RgbaImage& raster, ByteView icc);

// CMYK samples (one per byte, in the raster's four channels) to sRGB RGBA in place. `inverted`
// samples count 255 as no ink. A usable CMYK profile converts them; otherwise the ink formula
// c' = (255 - c) × (255 - k) / 255.
void cmyk_to_rgba(RgbaImage& raster, bool inverted, ByteView cmyk_profile);

// An ICC profile of Display P3 (P3 primaries, D65 white, the sRGB tone curve).
const Bytes& display_p3_profile();

}  // namespace velmora::imaging::colour
