// Human-readable EXIF values and tag names for the report.

#include <cmath>

#include <fmt/format.h>

#include "core/text.h"
#include "metadata/exif_reader.h"

namespace velmora::metadata {

namespace {

// The context is part of the key because tag numbers repeat between IFD kinds: 0x0001 is
// GPSLatitudeRef under Gps but InteroperabilityIndex under Interop.
struct TagName {
  ExifContext context;
  std::uint16_t tag;
  std::string_view name;
};

using C = ExifContext;
// Searched from the front with the first match winning, so the order of rows matters only if a
// context and tag pair appears twice. A tag without a row still gets a generated name.
constexpr TagName kTagNames[] = {
    {C::Tiff, 0x00FE, "NewSubfileType"}, {C::Tiff, 0x0100, "ImageWidth"}, {C::Tiff, 0x0101, "ImageLength"},
    {C::Tiff, 0x0102, "BitsPerSample"}, {C::Tiff, 0x0103, "Compression"},
    {C::Tiff, 0x0106, "PhotometricInterpretation"}, {C::Tiff, 0x010E, "ImageDescription"},
    {C::Tiff, 0x010F, "Make"}, {C::Tiff, 0x0110, "Model"}, {C::Tiff, 0x0111, "StripOffsets"},
    {C::Tiff, 0x0112, "Orientation"}, {C::Tiff, 0x0115, "SamplesPerPixel"}, {C::Tiff, 0x0116, "RowsPerStrip"},
    {C::Tiff, 0x0117, "StripByteCounts"}, {C::Tiff, 0x011A, "XResolution"}, {C::Tiff, 0x011B, "YResolution"},
    {C::Tiff, 0x011C, "PlanarConfiguration"}, {C::Tiff, 0x0128, "ResolutionUnit"},
    {C::Tiff, 0x012D, "TransferFunction"}, {C::Tiff, 0x0131, "Software"}, {C::Tiff, 0x0132, "DateTime"},
    {C::Tiff, 0x013B, "Artist"}, {C::Tiff, 0x013E, "WhitePoint"}, {C::Tiff, 0x013F, "PrimaryChromaticities"},
    {C::Tiff, 0x0142, "TileWidth"}, {C::Tiff, 0x0143, "TileLength"}, {C::Tiff, 0x0144, "TileOffsets"},
    {C::Tiff, 0x0145, "TileByteCounts"}, {C::Tiff, 0x0152, "ExtraSamples"}, {C::Tiff, 0x0153, "SampleFormat"},
    {C::Tiff, 0x0201, "JPEGInterchangeFormat"}, {C::Tiff, 0x0202, "JPEGInterchangeFormatLength"},
    {C::Tiff, 0x0211, "YCbCrCoefficients"}, {C::Tiff, 0x0212, "YCbCrSubSampling"},
    {C::Tiff, 0x0213, "YCbCrPositioning"}, {C::Tiff, 0x0214, "ReferenceBlackWhite"}, {C::Tiff, 0x02BC, "XMLPacket"},
    {C::Tiff, 0x8298, "Copyright"}, {C::Tiff, 0x83BB, "IPTC-NAA"}, {C::Tiff, 0x8649, "PhotoshopSettings"},
    {C::Tiff, 0x8769, "ExifIFDPointer"}, {C::Tiff, 0x8773, "ICCProfile"}, {C::Tiff, 0x8825, "GPSInfoIFDPointer"},
    {C::Exif, 0x829A, "ExposureTime"}, {C::Exif, 0x829D, "FNumber"}, {C::Exif, 0x8822, "ExposureProgram"},
    {C::Exif, 0x8824, "SpectralSensitivity"}, {C::Exif, 0x8827, "PhotographicSensitivity"},
    {C::Exif, 0x8830, "SensitivityType"}, {C::Exif, 0x8832, "RecommendedExposureIndex"},
    {C::Exif, 0x9000, "ExifVersion"}, {C::Exif, 0x9003, "DateTimeOriginal"}, {C::Exif, 0x9004, "DateTimeDigitized"},
    {C::Exif, 0x9010, "OffsetTime"}, {C::Exif, 0x9011, "OffsetTimeOriginal"}, {C::Exif, 0x9012, "OffsetTimeDigitized"},
    {C::Exif, 0x9101, "ComponentsConfiguration"}, {C::Exif, 0x9102, "CompressedBitsPerPixel"},
    {C::Exif, 0x9201, "ShutterSpeedValue"}, {C::Exif, 0x9202, "ApertureValue"}, {C::Exif, 0x9203, "BrightnessValue"},
    {C::Exif, 0x9204, "ExposureBiasValue"}, {C::Exif, 0x9205, "MaxApertureValue"},
    {C::Exif, 0x9206, "SubjectDistance"}, {C::Exif, 0x9207, "MeteringMode"}, {C::Exif, 0x9208, "LightSource"},
    {C::Exif, 0x9209, "Flash"}, {C::Exif, 0x920A, "FocalLength"}, {C::Exif, 0x9214, "SubjectArea"},
    {C::Exif, 0x927C, "MakerNote"}, {C::Exif, 0x9286, "UserComment"}, {C::Exif, 0x9290, "SubSecTime"},
    {C::Exif, 0x9291, "SubSecTimeOriginal"}, {C::Exif, 0x9292, "SubSecTimeDigitized"},
    {C::Exif, 0xA000, "FlashpixVersion"}, {C::Exif, 0xA001, "ColorSpace"}, {C::Exif, 0xA002, "PixelXDimension"},
    {C::Exif, 0xA003, "PixelYDimension"}, {C::Exif, 0xA004, "RelatedSoundFile"},
    {C::Exif, 0xA005, "InteroperabilityIFDPointer"}, {C::Exif, 0xA20E, "FocalPlaneXResolution"},
    {C::Exif, 0xA20F, "FocalPlaneYResolution"}, {C::Exif, 0xA210, "FocalPlaneResolutionUnit"},
    {C::Exif, 0xA217, "SensingMethod"}, {C::Exif, 0xA300, "FileSource"}, {C::Exif, 0xA301, "SceneType"},
    {C::Exif, 0xA401, "CustomRendered"}, {C::Exif, 0xA402, "ExposureMode"}, {C::Exif, 0xA403, "WhiteBalance"},
    {C::Exif, 0xA404, "DigitalZoomRatio"}, {C::Exif, 0xA405, "FocalLengthIn35mmFilm"},
    {C::Exif, 0xA406, "SceneCaptureType"}, {C::Exif, 0xA407, "GainControl"}, {C::Exif, 0xA408, "Contrast"},
    {C::Exif, 0xA409, "Saturation"}, {C::Exif, 0xA40A, "Sharpness"}, {C::Exif, 0xA40C, "SubjectDistanceRange"},
    {C::Exif, 0xA420, "ImageUniqueID"}, {C::Exif, 0xA430, "CameraOwnerName"}, {C::Exif, 0xA431, "BodySerialNumber"},
    {C::Exif, 0xA432, "LensSpecification"}, {C::Exif, 0xA433, "LensMake"}, {C::Exif, 0xA434, "LensModel"},
    {C::Exif, 0xA435, "LensSerialNumber"}, {C::Exif, 0xA460, "CompositeImage"}, {C::Exif, 0xA500, "Gamma"},
    {C::Gps, 0x0000, "GPSVersionID"}, {C::Gps, 0x0001, "GPSLatitudeRef"}, {C::Gps, 0x0002, "GPSLatitude"},
    {C::Gps, 0x0003, "GPSLongitudeRef"}, {C::Gps, 0x0004, "GPSLongitude"}, {C::Gps, 0x0005, "GPSAltitudeRef"},
    {C::Gps, 0x0006, "GPSAltitude"}, {C::Gps, 0x0007, "GPSTimeStamp"}, {C::Gps, 0x0008, "GPSSatellites"},
    {C::Gps, 0x0009, "GPSStatus"}, {C::Gps, 0x000A, "GPSMeasureMode"}, {C::Gps, 0x000B, "GPSDOP"},
    {C::Gps, 0x000C, "GPSSpeedRef"}, {C::Gps, 0x000D, "GPSSpeed"}, {C::Gps, 0x000E, "GPSTrackRef"},
    {C::Gps, 0x000F, "GPSTrack"}, {C::Gps, 0x0010, "GPSImgDirectionRef"}, {C::Gps, 0x0011, "GPSImgDirection"},
    {C::Gps, 0x0012, "GPSMapDatum"}, {C::Gps, 0x0013, "GPSDestLatitudeRef"}, {C::Gps, 0x0014, "GPSDestLatitude"},
    {C::Gps, 0x0015, "GPSDestLongitudeRef"}, {C::Gps, 0x0016, "GPSDestLongitude"},
    {C::Gps, 0x0017, "GPSDestBearingRef"}, {C::Gps, 0x0018, "GPSDestBearing"},
    {C::Gps, 0x0019, "GPSDestDistanceRef"}, {C::Gps, 0x001A, "GPSDestDistance"},
    {C::Gps, 0x001B, "GPSProcessingMethod"}, {C::Gps, 0x001C, "GPSAreaInformation"},
    {C::Gps, 0x001D, "GPSDateStamp"}, {C::Gps, 0x001E, "GPSDifferential"}, {C::Gps, 0x001F, "GPSHPositioningError"},
    {C::Interop, 0x0001, "InteroperabilityIndex"}, {C::Interop, 0x0002, "InteroperabilityVersion"},
};

// Has no context member, since the table is consulted only for fields of the Exif context that
// hold a single value.
struct EnumText {
  std::uint16_t tag;
  std::uint16_t value;
  std::string_view text;
};
// A value without a row is shown as its number: 0x8822 with value 5 gives "5".
constexpr EnumText kExifEnums[] = {
    {0x9207, 0, "unknown"}, {0x9207, 1, "average"}, {0x9207, 2, "center-weighted average"}, {0x9207, 3, "spot"},
    {0x9207, 4, "multi-spot"}, {0x9207, 5, "pattern"}, {0x9207, 6, "partial"}, {0x9207, 255, "other"},
    {0xA403, 0, "auto white balance"}, {0xA403, 1, "manual white balance"},
    {0xA001, 1, "sRGB"}, {0xA001, 0xFFFF, "uncalibrated"},
    {0x8822, 1, "manual"}, {0x8822, 2, "normal program"}, {0x8822, 3, "aperture priority"},
    {0x8822, 4, "shutter priority"},
};

// Formats with a fixed number of decimals, then drops trailing zeros and a bare point: with four
// decimals 2.8 goes from "2.8000" to "2.8", and 50 from "50.0000" to "50".
std::string trim_number(double v, int decimals) {
  std::string s = fmt::format("{:.{}f}", v, decimals);
  // Zeros may be stripped only behind a decimal point; otherwise 100 printed with no decimals
  // would shrink to "1".
  if (s.find('.') != std::string::npos) {
    while (s.back() == '0') s.pop_back();
    if (s.back() == '.') s.pop_back();
  }
  // A tiny negative value rounds to "-0.0000" and is trimmed to "-0", which is shown without the
  // sign.
  return s == "-0" ? "0" : s;
}

// Keeps a zero denominator visible, as in "5/0", where a division would print an infinity or NaN.
// Otherwise the quotient has up to four decimals: 28/10 gives "2.8" and 1/3 gives "0.3333".
std::string rational_text(double n, double d) {
  if (d == 0) return fmt::format("{}/0", trim_number(n, 0));
  return trim_number(n / d, 4);
}

// Stops at the first NUL, so terminators and padding never reach the report, and repairs what is
// left into valid UTF-8.
std::string ascii_text(ByteView v) {
  std::string_view s = as_text(v);
  const auto nul = s.find('\0');
  if (nul != std::string_view::npos) s = s.substr(0, nul);
  return text::to_valid_utf8(s);
}

// UserComment: an 8-byte character-code prefix, then the text.
std::string user_comment_text(ByteView v, const Endian& e) {
  // Too short to hold the prefix, so the whole value is read as plain text.
  if (v.size() < 8) return ascii_text(v);
  const ByteView body = v.subspan(8);
  if (starts_with(v, std::string_view("UNICODE\0", 8))) {
    std::string out;
    // Reads 16-bit units in the byte order of the EXIF block and stops at a zero unit. The i + 1
    // test leaves out an odd last byte, which would otherwise be read past the end.
    for (std::size_t i = 0; i + 1 < body.size(); i += 2) {
      const char32_t c = e.u16(body.data() + i);
      if (c == 0) break;
      // A surrogate unit is not a character by itself and has no valid UTF-8 form, so each one is
      // replaced by U+FFFD.
      text::append_utf8(out, (c >= 0xD800 && c <= 0xDFFF) ? char32_t{0xFFFD} : c);
    }
    return out;
  }
  // With any other prefix the eight bytes are skipped without being checked, and the rest is read
  // up to its first NUL.
  return ascii_text(body);
}

// Renders a field as a comma-separated list of at most 64 values. It relies on the value holding
// count elements of the field's type, which the reader checks before it stores a field.
std::string values_text(const ExifField& f, const ExifData& d) {
  std::vector<std::string> parts;
  const std::uint32_t shown = std::min<std::uint32_t>(f.count, 64);
  for (std::uint32_t i = 0; i < shown; ++i) {
    const std::uint8_t* p = f.value.data();
    switch (f.type) {
      // These four types are all ones uint_value accepts, and i stays below the count, so the
      // optional always has a value here.
      case 1: case 3: case 4: case 13: parts.push_back(std::to_string(*d.uint_value(f, i))); break;
      case 6: parts.push_back(std::to_string(static_cast<std::int8_t>(p[i]))); break;
      case 8: parts.push_back(std::to_string(static_cast<std::int16_t>(d.endian.u16(p + 2 * i)))); break;
      case 9: parts.push_back(std::to_string(static_cast<std::int32_t>(d.endian.u32(p + 4 * i)))); break;
      case 5: case 10: {
        const auto r = *d.rational(f, i);
        parts.push_back(rational_text(r.first, r.second));
        break;
      }
      case 11: {
        float v;
        // The endian read yields the bit pattern as an integer; memcpy then turns it into a float
        // without breaking the aliasing rules.
        std::uint32_t bits = d.endian.u32(p + 4 * i);
        std::memcpy(&v, &bits, 4);
        parts.push_back(trim_number(v, 6));
        break;
      }
      case 12: {
        double v;
        // The double is put together from two 32-bit reads. Little-endian data stores the low word
        // first, so the high word is at byte 4; in big-endian data it is at byte 0.
        const std::uint64_t hi = d.endian.u32(p + 8 * i + (d.endian.little ? 4 : 0));
        const std::uint64_t lo = d.endian.u32(p + 8 * i + (d.endian.little ? 0 : 4));
        const std::uint64_t bits = (hi << 32) | lo;
        std::memcpy(&v, &bits, 8);
        parts.push_back(trim_number(v, 6));
        break;
      }
      // Other types add nothing and leave the text empty. Types 2 and 7 are handled in raw_display
      // before it gets here.
      default: break;
    }
  }
  std::string out = fmt::format("{}", fmt::join(parts, ", "));
  if (f.count > shown) out += ", …";
  return out;
}

// Tries the special cases from specific to general and returns at the first that applies;
// everything else ends in values_text. The order matters: UserComment has to come before the type
// tests, or as type 7 it would show only a byte count.
std::string raw_display(const ExifField& f, const ExifData& d) {
  if (f.context == C::Exif && f.tag == 0x9286) return user_comment_text(f.value, d.endian);
  if (f.type == 2) return ascii_text(f.value);
  // Type 7 is raw bytes without a defined meaning, so only tags known to carry text are printed;
  // others show just their size.
  if (f.type == 7) {
    // Version tags are four ASCII digits.
    if ((f.tag == 0x9000 || f.tag == 0xA000 || f.context == C::Interop) && f.count == 4) return ascii_text(f.value);
    if (f.context == C::Gps && (f.tag == 0x1B || f.tag == 0x1C)) return user_comment_text(f.value, d.endian);
    return fmt::format("{} bytes", f.count);
  }
  // Three rationals for hours, minutes and seconds: 9/1, 5/1 and 7/2 become "09:05:03.5". The zero
  // for seconds below 10 is added by hand because the seconds may have a fraction. With a zero
  // denominator the field falls through to the plain list.
  if (f.context == C::Gps && f.tag == 7 && f.type == 5 && f.count >= 3) {
    const auto h = *d.rational(f, 0), m = *d.rational(f, 1), s = *d.rational(f, 2);
    if (h.second != 0 && m.second != 0 && s.second != 0) {
      const double sec = s.first / s.second;
      return fmt::format("{:02}:{:02}:{}{}", static_cast<long>(h.first / h.second), static_cast<long>(m.first / m.second),
                         sec < 10 ? "0" : "", trim_number(sec, 3));
    }
  }
  if (f.context == C::Exif && f.count == 1)
    if (const auto v = d.uint_value(f))
      for (const auto& e : kExifEnums)
        if (e.tag == f.tag && e.value == *v) return std::string(e.text);
  // Only bit 0 says whether the flash fired; the higher bits are ignored. So 25 gives "fired" and
  // 16 gives "did not fire".
  if (f.context == C::Exif && f.tag == 0x9209 && f.count == 1)
    if (const auto v = d.uint_value(f)) return (*v & 1) ? "fired" : "did not fire";
  if (f.context == C::Exif && f.tag == 0x829A && f.count == 1) {
    const auto r = *d.rational(f, 0);
    // Times below one second are shown as a fraction with numerator 1: 10/1250 becomes "1/125" and
    // 3/10 becomes "1/3.3". One second or longer falls through to the decimal form.
    if (r.first > 0 && r.second > 0 && r.first < r.second) return fmt::format("1/{}", trim_number(r.second / r.first, 1));
  }
  return values_text(f, d);
}

// Removes one pair of enclosing quotes and trims both outside and inside it. The size test keeps a
// lone quote character from being taken for a pair.
std::string unquoted(std::string s) {
  std::string_view v = text::trim_unicode(s);
  if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = text::trim_unicode(v.substr(1, v.size() - 2));
  return std::string(v);
}

// The space belongs to the returned unit, so callers append it directly: "50 mm", but "90°"
// without a gap. An empty result means the field has no unit.
std::string_view unit_of(const ExifField& f) {
  if (f.context == C::Exif) {
    switch (f.tag) {
      case 0x829A: return " s";
      case 0x920A: case 0xA405: return " mm";
      case 0x9204: return " EV";
      case 0x9206: return " m";
      default: return "";
    }
  }
  if (f.context == C::Gps && (f.tag == 0x06 || f.tag == 0x1F)) return " m";
  if (f.context == C::Gps && (f.tag == 0x11 || f.tag == 0x0F || f.tag == 0x18)) return "°";
  return "";
}

}  // namespace

std::string field_display_text(const ExifField& f, const ExifData& data) { return unquoted(raw_display(f, data)); }

// Like field_display_text but with the notation of the quantity: 28/10 in FNumber becomes "f/2.8",
// a sensitivity of 200 "ISO 200", and an exposure of 10/1250 "1/125 s".
std::string field_display_with_unit(const ExifField& f, const ExifData& data) {
  std::string text = raw_display(f, data);
  if (f.context == C::Exif && f.tag == 0x829D && f.type == 5) return unquoted("f/" + text);
  if (f.context == C::Exif && f.tag == 0x8827) return unquoted("ISO " + text);
  // Without this test an empty value would be reported as a bare unit.
  if (!text.empty()) text += unit_of(f);
  return unquoted(std::move(text));
}

std::string exif_tag_name(const ExifField& f) {
  for (const auto& t : kTagNames)
    if (t.context == f.context && t.tag == f.tag) return std::string(t.name);
  // Indexed by the numeric value of ExifContext, so the names must stay in the order of its
  // enumerators. The tag is printed in decimal: an unlisted Exif tag 0x9999 reads "Tag(Exif,
  // 39321)".
  static constexpr std::string_view contexts[] = {"Tiff", "Exif", "Gps", "Interop"};
  return fmt::format("Tag({}, {})", contexts[static_cast<int>(f.context)], f.tag);
}

}  // namespace velmora::metadata
