/*
 * Runs whole compressions on real files and inspects what lands on disk. One test writes a Display
 * P3 JPEG, converts it to three formats and asks exiftool about the results; the other feeds in
 * sources that cannot be read and expects a prompt error and no output. Both work in a temporary
 * directory and need exiftool or special files from the platform.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "compress/compress.h"
#include "imaging/colour.h"
#include "imaging/encode.h"
#include "platform/process.h"
#include "support/test_app.h"
#include "support/unreadable_sources.h"

namespace velmora::test {
namespace {

std::string exiftool(const std::filesystem::path& file, const std::string& tag) {
  auto r = platform::run_program({"exiftool", "-s3", "-" + tag, file.string()});
  // A failed run gives an empty string, the same as a missing tag. The profile check therefore
  // comes before the EXIF check below: a non-empty answer shows that the tool works on that file.
  return r ? r->out : "";
}

TEST(CompressFile, AWideGamutSourceKeepsItsProfileWithoutCarryingExif) {
  TempDir dir;
  auto rgb = imaging::RgbImage::uninitialised(64, 48);
  for (std::size_t i = 0; i < rgb.pixels.size(); ++i) rgb.pixels[i] = static_cast<std::uint8_t>(i * 7 % 251);
  const auto p3 = imaging::colour::display_p3_profile();
  const auto jpeg = imaging::encode_jpeg_bytes(rgb, 95, p3);
  ASSERT_TRUE(jpeg) << jpeg.error();
  const auto src = dir.path() / "p3.jpg";
  // The temporary stream closes at the end of this statement, so the JPEG is complete before it is
  // read back.
  std::ofstream(src, std::ios::binary).write(reinterpret_cast<const char*>(jpeg->data()), jpeg->size());

  for (const char* format : {"jpeg", "webp", "png"}) {
    compress::CompressRequest request;
    request.input = src.string();
    request.output = (dir.path() / (std::string("out.") + format)).string();
    request.format = *json::enum_from_name<compress::CompressFormat>(format);
    auto outcome = as_result(compress::compress_file_cancellable(request, nullptr));
    ASSERT_TRUE(outcome) << outcome.error();
    EXPECT_NE(exiftool(outcome->output, "ICC_Profile:ProfileDescription"), "") << format << ": exiftool finds the profile";
    EXPECT_EQ(exiftool(outcome->output, "ExifByteOrder"), "") << format << ": no EXIF block";
  }
}

TEST(CompressFile, SourcesThatAreNoRegularFileAnswerAtOnce) {
  TempDir dir;
  const auto cases = make_unreadable_sources(dir.path());
  std::vector<std::string> fifos;
  // The paths of all cases go in, whatever their kind, and the helper receives the full list with
  // each call.
  for (const auto& c : cases) fifos.push_back(c.path);
  for (const char* format : {"jpeg", "gif"}) {
    for (const auto& c : cases) {
      compress::CompressRequest request;
      request.input = c.path;
      request.output = (dir.path() / (c.label + "-out." + format)).string();
      request.format = *json::enum_from_name<compress::CompressFormat>(format);
      Result<compress::CompressOutcome> outcome;
      ASSERT_TRUE(answers_without_a_writer<Result<compress::CompressOutcome>>(
          [&] { return as_result(compress::compress_file_cancellable(request, nullptr)); }, outcome, fifos))
          << c.label << " as " << format;
      ASSERT_FALSE(outcome) << c.label;
      // The GIF path reads whole files by its own bound; it opens the source through the same checks.
      if (c.label != "over-size" || request.format != compress::CompressFormat::Gif) {
        // The exact message is left unchecked for one pairing only, the over-size source as GIF;
        // that pairing must still fail and leave no output.
        EXPECT_EQ(outcome.error(), "cannot read " + c.path + ": " + c.reason) << c.label << " as " << format;
      }
      EXPECT_FALSE(std::filesystem::exists(request.output));
    }
  }
}

}  // namespace
}  // namespace velmora::test
