#include "compress/compress.h"

#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>

#include "compress/png_quantize.h"
#include "compress/target_search.h"
#include "core/batch.h"
#include "core/text.h"
#include "gif/compress.h"
#include "imaging/alpha.h"
#include "imaging/decode.h"
#include "imaging/encode.h"
#include "imaging/exif.h"
#include "imaging/output.h"

namespace velmora::compress {

namespace {

constexpr std::string_view kKeptSourceWarning = "compressed output was not smaller than the source; kept original bytes";

Result<imaging::Bytes> read_whole_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return fail("cannot read {}: {}", path, std::strerror(errno));
  in.seekg(0, std::ios::end);
  const auto size = in.tellg();
  if (size < 0) return fail("cannot read {}: {}", path, std::strerror(errno));
  in.seekg(0);
  imaging::Bytes bytes(static_cast<std::size_t>(size));
  if (!in.read(reinterpret_cast<char*>(bytes.data()), size)) return fail("cannot read {}: {}", path, std::strerror(errno));
  return bytes;
}

std::uint64_t elapsed_ms(std::chrono::steady_clock::time_point start) {
  return static_cast<std::uint64_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count());
}

std::uint8_t clamp_quality(std::uint8_t q) { return std::clamp<std::uint8_t>(q, kMinQuality, kMaxQuality); }

imaging::OutputFormat as_output_format(CompressFormat f) { return static_cast<imaging::OutputFormat>(f); }

struct Encoded {
  imaging::Bytes bytes;
  std::optional<std::uint16_t> palette_size;
};

// Encodes the decoded raster in the requested format, searching the quality when a target is set.
Result<CompressedImage> encode(const CompressRequest& request, const imaging::DecodedImage& decoded,
                               const imaging::OptionalBytes& exif) {
  const imaging::OptionalBytes& icc = decoded.icc_profile;
  const std::uint8_t quality = clamp_quality(request.quality);
  CompressedImage out;
  out.width = decoded.rgba.width;
  out.height = decoded.rgba.height;

  std::function<Result<Encoded>(std::uint8_t)> at_quality;
  imaging::RgbImage flattened;
  switch (request.format) {
    case CompressFormat::Webp:
      at_quality = [&](std::uint8_t q) -> Result<Encoded> {
        return Encoded{TRY(imaging::encode_webp_bytes(decoded.rgba, q, icc, exif)), std::nullopt};
      };
      break;
    case CompressFormat::Png:
      at_quality = [&](std::uint8_t q) -> Result<Encoded> {
        auto png = TRY(encode_png_quantized(decoded.rgba, q, icc, exif));
        return Encoded{std::move(png.bytes), png.palette_size};
      };
      break;
    case CompressFormat::Jpeg:
      // JPEG has no alpha: transparency always goes onto white.
      flattened = imaging::flatten_alpha_onto_white(decoded.rgba);
      at_quality = [&](std::uint8_t q) -> Result<Encoded> {
        return Encoded{TRY(imaging::encode_jpeg_bytes(flattened, q, icc, exif)), std::nullopt};
      };
      break;
    case CompressFormat::Gif:
      return fail("unexpected GIF request");
  }

  if (request.targetBytes) {
    auto found = TRY(search_quality_for_target<Encoded>(at_quality, *request.targetBytes, out.warnings));
    out.bytes = std::move(found.encoded.bytes);
    out.palette_size = found.encoded.palette_size;
    out.quality = found.quality;
  } else {
    auto encoded = TRY(at_quality(quality));
    out.bytes = std::move(encoded.bytes);
    out.palette_size = encoded.palette_size;
    out.quality = quality;
  }
  return out;
}

bool same_source_format(imaging::SourceFormat source, CompressFormat target) {
  switch (source) {
    case imaging::SourceFormat::jpeg: return target == CompressFormat::Jpeg;
    case imaging::SourceFormat::png: return target == CompressFormat::Png;
    case imaging::SourceFormat::webp: return target == CompressFormat::Webp;
    default: return false;  // HEIC and TIFF sources are always re-encoded
  }
}

CompressOutcome outcome_of(const CompressRequest& request, const std::filesystem::path& written, std::uint64_t bytes_in,
                           CompressedImage&& image, std::chrono::steady_clock::time_point start) {
  CompressOutcome o;
  o.input = request.input;
  o.output = text::to_valid_utf8(written.string());
  o.format = request.format;
  o.bytesIn = bytes_in;
  o.bytesOut = image.bytes.size();
  o.width = image.width;
  o.height = image.height;
  o.quality = image.quality;
  o.paletteSize = image.palette_size;
  o.lossless = image.lossless;
  o.warnings = std::move(image.warnings);
  o.elapsedMs = elapsed_ms(start);
  return o;
}

Result<CompressOutcome> compress_gif_file(const CompressRequest& request, const CancelFlag& cancel,
                                          std::chrono::steady_clock::time_point start) {
  struct stat st {};
  if (::stat(request.input.c_str(), &st) != 0) return fail("cannot read {}: {}", request.input, std::strerror(errno));
  auto image = TRY(gif::compress_gif(request.input, request.quality, request.targetBytes, cancel));
  auto written = TRY(imaging::write_output_file(request.output, image.bytes, request.overwrite));
  return outcome_of(request, written, static_cast<std::uint64_t>(st.st_size), std::move(image), start);
}

}  // namespace

Result<CompressOutcome> compress_file_cancellable(const CompressRequest& request, const CancelFlag& cancel) {
  const auto start = std::chrono::steady_clock::now();
  if (imaging::same_file(request.input, request.output)) return fail("refusing to overwrite the source image");
  if (request.format == CompressFormat::Gif) return compress_gif_file(request, cancel, start);

  const imaging::Bytes source = TRY(read_whole_file(request.input));
  CompressedImage image;
  {
    auto decoded = TRY(imaging::decode_image_bytes(source, /*keep_wide_gamut=*/true));
    TRY(imaging::validate_format_dimensions(as_output_format(request.format), decoded.rgba.width, decoded.rgba.height));
    const imaging::OptionalBytes exif = request.keepMetadata ? imaging::extract_exif_normalized(source) : std::nullopt;
    image = TRY(encode(request, decoded, exif));

    // Re-encoding into the source's own upright format must gain something, else the source stays.
    if (same_source_format(decoded.props.format, request.format) && decoded.props.orientation == 1 &&
        image.bytes.size() >= source.size()) {
      image.bytes.assign(source.begin(), source.end());
      image.quality.reset();
      image.palette_size.reset();
      image.lossless = true;
      image.warnings.emplace_back(kKeptSourceWarning);
    }
  }  // the raster is released before writing

  auto written = TRY(imaging::write_output_file(request.output, image.bytes, request.overwrite));
  return outcome_of(request, written, source.size(), std::move(image), start);
}

std::vector<BatchItem> compress_batch_cancellable(const std::vector<CompressRequest>& requests,
                                                  const CancelFlag& cancel,
                                                  const std::function<void(const BatchItem&)>& emit) {
  BatchFunctions<CompressRequest, BatchItem> fns{
      [&](std::size_t index, const CompressRequest& request) {
        BatchItem item{index, request.input, std::nullopt, std::nullopt, false};
        auto outcome = compress_file_cancellable(request, cancel);
        if (outcome) {
          item.outcome = std::move(*outcome);
        } else if (outcome.error() == "cancelled" && is_cancelled(cancel)) {
          item.cancelled = true;  // a GIF item stopped by the user's cancel
        } else {
          item.error = std::move(outcome).error();
        }
        return item;
      },
      [](std::size_t index, const CompressRequest& request) {
        return BatchItem{index, request.input, std::nullopt, std::nullopt, true};
      },
      emit};
  return run_bounded_batch_cancellable<CompressRequest, BatchItem>(
      requests, half_cpus_capped(kWorkerLimit), cancel, fns);
}

}  // namespace velmora::compress
