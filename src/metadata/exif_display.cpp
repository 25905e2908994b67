// Human-readable EXIF values and tag names for the report.

#include <cmath>

#include <fmt/format.h>

#include "core/text.h"
#include "metadata/exif_reader.h"

namespace velmora::metadata {

namespace {

struct TagName {
  ExifContext context;
  std::uint16_t tag;
  std::string_view name;
};

using C = ExifContext;
constexpr TagName kTagNames[] = {
    {C::tiff, 0x00FE, "NewSubfileType"}, {C::tiff, 0x0100, "ImageWidth"}, {C::tiff, 0x0101, "ImageLength"},
    {C::tiff, 0x0102, "BitsPerSample"}, {C::tiff, 0x0103, "Compression"},
    {C::tiff, 0x0106, "PhotometricInterpretation"}, {C::tiff, 0x010E, "ImageDescription"},
    {C::tiff, 0x010F, "Make"}, {C::tiff, 0x0110, "Model"}, {C::tiff, 0x0111, "StripOffsets"},
    {C::tiff, 0x0112, "Orientation"}, {C::tiff, 0x0115, "SamplesPerPixel"}, {C::tiff, 0x0116, "RowsPerStrip"},
    {C::tiff, 0x0117, "StripByteCounts"}, {C::tiff, 0x011A, "XResolution"}, {C::tiff, 0x011B, "YResolution"},
    {C::tiff, 0x011C, "PlanarConfiguration"}, {C::tiff, 0x0128, "ResolutionUnit"},
    {C::tiff, 0x012D, "TransferFunction"}, {C::tiff, 0x0131, "Software"}, {C::tiff, 0x0132, "DateTime"},
    {C::tiff, 0x013B, "Artist"}, {C::tiff, 0x013E, "WhitePoint"}, {C::tiff, 0x013F, "PrimaryChromaticities"},
    {C::tiff, 0x0142, "TileWidth"}, {C::tiff, 0x0143, "TileLength"}, {C::tiff, 0x0144, "TileOffsets"},
    {C::tiff, 0x0145, "TileByteCounts"}, {C::tiff, 0x0152, "ExtraSamples"}, {C::tiff, 0x0153, "SampleFormat"},
    {C::tiff, 0x0201, "JPEGInterchangeFormat"}, {C::tiff, 0x0202, "JPEGInterchangeFormatLength"},
    {C::tiff, 0x0211, "YCbCrCoefficients"}, {C::tiff, 0x0212, "YCbCrSubSampling"},
    {C::tiff, 0x0213, "YCbCrPositioning"}, {C::tiff, 0x0214, "ReferenceBlackWhite"}, {C::tiff, 0x02BC, "XMLPacket"},
    {C::tiff, 0x8298, "Copyright"}, {C::tiff, 0x83BB, "IPTC-NAA"}, {C::tiff, 0x8649, "PhotoshopSettings"},
    {C::tiff, 0x8769, "ExifIFDPointer"}, {C::tiff, 0x8773, "ICCProfile"}, {C::tiff, 0x8825, "GPSInfoIFDPointer"},
    {C::exif, 0x829A, "ExposureTime"}, {C::exif, 0x829D, "FNumber"}, {C::exif, 0x8822, "ExposureProgram"},
    {C::exif, 0x8824, "SpectralSensitivity"}, {C::exif, 0x8827, "PhotographicSensitivity"},
    {C::exif, 0x8830, "SensitivityType"}, {C::exif, 0x8832, "RecommendedExposureIndex"},
    {C::exif, 0x9000, "ExifVersion"}, {C::exif, 0x9003, "DateTimeOriginal"}, {C::exif, 0x9004, "DateTimeDigitized"},
    {C::exif, 0x9010, "OffsetTime"}, {C::exif, 0x9011, "OffsetTimeOriginal"}, {C::exif, 0x9012, "OffsetTimeDigitized"},
    {C::exif, 0x9101, "ComponentsConfiguration"}, {C::exif, 0x9102, "CompressedBitsPerPixel"},
    {C::exif, 0x9201, "ShutterSpeedValue"}, {C::exif, 0x9202, "ApertureValue"}, {C::exif, 0x9203, "BrightnessValue"},
    {C::exif, 0x9204, "ExposureBiasValue"}, {C::exif, 0x9205, "MaxApertureValue"},
    {C::exif, 0x9206, "SubjectDistance"}, {C::exif, 0x9207, "MeteringMode"}, {C::exif, 0x9208, "LightSource"},
    {C::exif, 0x9209, "Flash"}, {C::exif, 0x920A, "FocalLength"}, {C::exif, 0x9214, "SubjectArea"},
    {C::exif, 0x927C, "MakerNote"}, {C::exif, 0x9286, "UserComment"}, {C::exif, 0x9290, "SubSecTime"},
    {C::exif, 0x9291, "SubSecTimeOriginal"}, {C::exif, 0x9292, "SubSecTimeDigitized"},
    {C::exif, 0xA000, "FlashpixVersion"}, {C::exif, 0xA001, "ColorSpace"}, {C::exif, 0xA002, "PixelXDimension"},
    {C::exif, 0xA003, "PixelYDimension"}, {C::exif, 0xA004, "RelatedSoundFile"},
    {C::exif, 0xA005, "InteroperabilityIFDPointer"}, {C::exif, 0xA20E, "FocalPlaneXResolution"},
    {C::exif, 0xA20F, "FocalPlaneYResolution"}, {C::exif, 0xA210, "FocalPlaneResolutionUnit"},
    {C::exif, 0xA217, "SensingMethod"}, {C::exif, 0xA300, "FileSource"}, {C::exif, 0xA301, "SceneType"},
    {C::exif, 0xA401, "CustomRendered"}, {C::exif, 0xA402, "ExposureMode"}, {C::exif, 0xA403, "WhiteBalance"},
    {C::exif, 0xA404, "DigitalZoomRatio"}, {C::exif, 0xA405, "FocalLengthIn35mmFilm"},
    {C::exif, 0xA406, "SceneCaptureType"}, {C::exif, 0xA407, "GainControl"}, {C::exif, 0xA408, "Contrast"},
    {C::exif, 0xA409, "Saturation"}, {C::exif, 0xA40A, "Sharpness"}, {C::exif, 0xA40C, "SubjectDistanceRange"},
    {C::exif, 0xA420, "ImageUniqueID"}, {C::exif, 0xA430, "CameraOwnerName"}, {C::exif, 0xA431, "BodySerialNumber"},
    {C::exif, 0xA432, "LensSpecification"}, {C::exif, 0xA433, "LensMake"}, {C::exif, 0xA434, "LensModel"},
    {C::exif, 0xA435, "LensSerialNumber"}, {C::exif, 0xA460, "CompositeImage"}, {C::exif, 0xA500, "Gamma"},
    {C::gps, 0x0000, "GPSVersionID"}, {C::gps, 0x0001, "GPSLatitudeRef"}, {C::gps, 0x0002, "GPSLatitude"},
    {C::gps, 0x0003, "GPSLongitudeRef"}, {C::gps, 0x0004, "GPSLongitude"}, {C::gps, 0x0005, "GPSAltitudeRef"},
    {C::gps, 0x0006, "GPSAltitude"}, {C::gps, 0x0007, "GPSTimeStamp"}, {C::gps, 0x0008, "GPSSatellites"},
    {C::gps, 0x0009, "GPSStatus"}, {C::gps, 0x000A, "GPSMeasureMode"}, {C::gps, 0x000B, "GPSDOP"},
    {C::gps, 0x000C, "GPSSpeedRef"}, {C::gps, 0x000D, "GPSSpeed"}, {C::gps, 0x000E, "GPSTrackRef"},
    {C::gps, 0x000F, "GPSTrack"}, {C::gps, 0x0010, "GPSImgDirectionRef"}, {C::gps, 0x0011, "GPSImgDirection"},
    {C::gps, 0x0012, "GPSMapDatum"}, {C::gps, 0x0013, "GPSDestLatitudeRef"}, {C::gps, 0x0014, "GPSDestLatitude"},
    {C::gps, 0x0015, "GPSDestLongitudeRef"}, {C::gps, 0x0016, "GPSDestLongitude"},
    {C::gps, 0x0017, "GPSDestBearingRef"}, {C::gps, 0x0018, "GPSDestBearing"},
    {C::gps, 0x0019, "GPSDestDistanceRef"}, {C::gps, 0x001A, "GPSDestDistance"},
    {C::gps, 0x001B, "GPSProcessingMethod"}, {C::gps, 0x001C, "GPSAreaInformation"},
    {C::gps, 0x001D, "GPSDateStamp"}, {C::gps, 0x001E, "GPSDifferential"}, {C::gps, 0x001F, "GPSHPositioningError"},
    {C::interop, 0x0001, "InteroperabilityIndex"}, {C::interop, 0x0002, "InteroperabilityVersion"},
};

struct EnumText {
  std::uint16_t tag;
  std::uint16_t value;
  std::string_view text;
};
constexpr EnumText kExifEnums[] = {
    {0x9207, 0, "unknown"}, {0x9207, 1, "average"}, {0x9207, 2, "center-weighted average"}, {0x9207, 3, "spot"},
    {0x9207, 4, "multi-spot"}, {0x9207, 5, "pattern"}, {0x9207, 6, "partial"}, {0x9207, 255, "other"},
    {0xA403, 0, "auto white balance"}, {0xA403, 1, "manual white balance"},
    {0xA001, 1, "sRGB"}, {0xA001, 0xFFFF, "uncalibrated"},
    {0x8822, 1, "manual"}, {0x8822, 2, "normal program"}, {0x8822, 3, "aperture priority"},
    {0x8822, 4, "shutter priority"},
};

std::string trim_number(double v, int decimals) {
  std::string s = fmt::format("{:.{}f}", v, decimals);
  if (s.find('.') != std::string::npos) {
    while (s.back() == '0') s.pop_back();
    if (s.back() == '.') s.pop_back();
  }
  return s == "-0" ? "0" : s;
}

std::string rational_text(double n, double d) {
  if (d == 0) return fmt::format("{}/0", trim_number(n, 0));
  return trim_number(n / d, 4);
}

std::string ascii_text(ByteView v) {
  std::string_view s = as_text(v);
  const auto nul = s.find('\0');
  if (nul != std::string_view::npos) s = s.substr(0, nul);
  return text::to_valid_utf8(s);
}

// UserComment: an 8-byte character-code prefix, then the text.
std::string user_comment_text(ByteView v, const Endian& e) {
  if (v.size() < 8) return ascii_text(v);
  const ByteView body = v.subspan(8);
  if (starts_with(v, std::string_view("UNICODE\0", 8))) {
    std::string out;
    for (std::size_t i = 0; i + 1 < body.size(); i += 2) {
      const char32_t c = e.u16(body.data() + i);
      if (c == 0) break;
      text::append_utf8(out, (c >= 0xD800 && c <= 0xDFFF) ? char32_t{0xFFFD} : c);
    }
    return out;
  }
  return ascii_text(body);
}

std::string values_text(const ExifField& f, const ExifData& d) {
  std::vector<std::string> parts;
  const std::uint32_t shown = std::min<std::uint32_t>(f.count, 64);
  for (std::uint32_t i = 0; i < shown; ++i) {
    const std::uint8_t* p = f.value.data();
    switch (f.type) {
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
        std::uint32_t bits = d.endian.u32(p + 4 * i);
        std::memcpy(&v, &bits, 4);
        parts.push_back(trim_number(v, 6));
        break;
      }
      case 12: {
        double v;
        const std::uint64_t hi = d.endian.u32(p + 8 * i + (d.endian.little ? 4 : 0));
        const std::uint64_t lo = d.endian.u32(p + 8 * i + (d.endian.little ? 0 : 4));
        const std::uint64_t bits = (hi << 32) | lo;
        std::memcpy(&v, &bits, 8);
        parts.push_back(trim_number(v, 6));
        break;
      }
      default: break;
    }
  }
  std::string out = fmt::format("{}", fmt::join(parts, ", "));
  if (f.count > shown) out += ", …";
  return out;
}

std::string raw_display(const ExifField& f, const ExifData& d) {
  if (f.context == C::exif && f.tag == 0x9286) return user_comment_text(f.value, d.endian);
  if (f.type == 2) return ascii_text(f.value);
  if (f.type == 7) {
    // Version tags are four ASCII digits.
    if ((f.tag == 0x9000 || f.tag == 0xA000 || f.context == C::interop) && f.count == 4) return ascii_text(f.value);
    if (f.context == C::gps && (f.tag == 0x1B || f.tag == 0x1C)) return user_comment_text(f.value, d.endian);
    return fmt::format("{} bytes", f.count);
  }
  if (f.context == C::gps && f.tag == 7 && f.type == 5 && f.count >= 3) {
    const auto h = *d.rational(f, 0), m = *d.rational(f, 1), s = *d.rational(f, 2);
    if (h.second != 0 && m.second != 0 && s.second != 0) {
      const double sec = s.first / s.second;
      return fmt::format("{:02}:{:02}:{}{}", static_cast<long>(h.first / h.second), static_cast<long>(m.first / m.second),
                         sec < 10 ? "0" : "", trim_number(sec, 3));
    }
  }
  if (f.context == C::exif && f.count == 1)
    if (const auto v = d.uint_value(f))
      for (const auto& e : kExifEnums)
        if (e.tag == f.tag && e.value == *v) return std::string(e.text);
  if (f.context == C::exif && f.tag == 0x9209 && f.count == 1)
    if (const auto v = d.uint_value(f)) return (*v & 1) ? "fired" : "did not fire";
  if (f.context == C::exif && f.tag == 0x829A && f.count == 1) {
    const auto r = *d.rational(f, 0);
    if (r.first > 0 && r.second > 0 && r.first < r.second) return fmt::format("1/{}", trim_number(r.second / r.first, 1));
  }
  return values_text(f, d);
}

std::string unquoted(std::string s) {
  std::string_view v = text::trim_unicode(s);
  if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = text::trim_unicode(v.substr(1, v.size() - 2));
  return std::string(v);
}

std::string_view unit_of(const ExifField& f) {
  if (f.context == C::exif) {
    switch (f.tag) {
      case 0x829A: return " s";
      case 0x920A: case 0xA405: return " mm";
      case 0x9204: return " EV";
      case 0x9206: return " m";
      default: return "";
    }
  }
  if (f.context == C::gps && (f.tag == 0x06 || f.tag == 0x1F)) return " m";
  if (f.context == C::gps && (f.tag == 0x11 || f.tag == 0x0F || f.tag == 0x18)) return "°";
  return "";
}

}  // namespace

std::string field_display_text(const ExifField& f, const ExifData& data) { return unquoted(raw_display(f, data)); }

std::string field_display_with_unit(const ExifField& f, const ExifData& data) {
  std::string text = raw_display(f, data);
  if (f.context == C::exif && f.tag == 0x829D && f.type == 5) return unquoted("f/" + text);
  if (f.context == C::exif && f.tag == 0x8827) return unquoted("ISO " + text);
  if (!text.empty()) text += unit_of(f);
  return unquoted(std::move(text));
}

std::string exif_tag_name(const ExifField& f) {
  for (const auto& t : kTagNames)
    if (t.context == f.context && t.tag == f.tag) return std::string(t.name);
  static constexpr std::string_view contexts[] = {"Tiff", "Exif", "Gps", "Interop"};
  return fmt::format("Tag({}, {})", contexts[static_cast<int>(f.context)], f.tag);
}

}  // namespace velmora::metadata
