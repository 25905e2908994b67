/*
 * Takes a request from paths to a written file. The output target is settled first; a GIF then
 * goes to its own compressor, while other formats are decoded, encoded and compared with the
 * source. Encoding is wrapped in one quality-to-bytes function per format, called once for a fixed
 * quality or handed to a search when a byte target is set. Both routes write only after their
 * bytes are complete and report through outcome_of. The batch applies the same single-file
 * function to its requests and stores each result in an item.
 */
#include "compress/compress.h"

#include "compress/png_quantize.h"
#include "compress/target_search.h"
#include "core/batch.h"
#include "core/paths.h"
#include "core/source_file.h"
#include "core/text.h"
#include "gif/compress.h"
#include "imaging/alpha.h"
#include "imaging/decode.h"
#include "imaging/encode.h"
#include "imaging/exif.h"
#include "imaging/output.h"
#include "imaging/reencode.h"

namespace velmora::compress {

namespace {

constexpr std::string_view kKeptSourceWarning =
    "compressed output was not smaller than the source; kept original bytes";

// Keeps the number and changes only the type, so both enums must give the same format the same
// value.
imaging::OutputFormat as_output_format(CompressFormat f) { return static_cast<imaging::OutputFormat>(f); }

// One attempt's bytes with the palette size that belongs to them; WebP and JPEG leave the palette
// size empty.
struct Encoded {
  imaging::Bytes bytes;
  std::optional<std::uint16_t> palette_size;
};

// Encodes the decoded raster in the requested format, searching the quality when a target is set.
Result<CompressedImage> encode(const CompressRequest& request, const imaging::DecodedImage& decoded,
                               const imaging::OptionalBytes& exif) {
  const imaging::OptionalBytes& icc = decoded.icc_profile;
  // Used only without a byte target: the search is not given this value and reports the quality it
  // settled on.
  const std::uint8_t quality = imaging::clamp_tool_quality(request.quality);
  CompressedImage out;
  out.width = decoded.rgba.width;
  out.height = decoded.rgba.height;

  std::function<Result<Encoded>(std::uint8_t)> at_quality;
  // Declared outside the switch because the JPEG function captures it by reference and runs after
  // the switch has ended.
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
      // Flattening is done once, outside this function, so repeated attempts of a search share the
      // same raster.
      at_quality = [&](std::uint8_t q) -> Result<Encoded> {
        return Encoded{TRY(imaging::encode_jpeg_bytes(flattened, q, icc, exif)), std::nullopt};
      };
      break;
    // compress_file_cancellable sends GIF requests elsewhere before encode() is called; this case
    // keeps at_quality from being used while empty.
    case CompressFormat::Gif: return fail("unexpected GIF request");
  }

  if (request.target_bytes) {
    auto found = TRY(search_quality_for_target<Encoded>(at_quality, *request.target_bytes, out.warnings));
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

// Tells whether the source's own bytes would still satisfy the requested format: JPEG to JPEG can
// keep them, JPEG to WebP cannot.
bool same_source_format(imaging::SourceFormat source, CompressFormat target) {
  switch (source) {
    case imaging::SourceFormat::Jpeg: return target == CompressFormat::Jpeg;
    case imaging::SourceFormat::Png: return target == CompressFormat::Png;
    case imaging::SourceFormat::Webp: return target == CompressFormat::Webp;
    default: return false;  // HEIC and TIFF sources are always re-encoded
  }
}

// Shared by both routes. The output size is the length of the buffer in memory, not a reading of
// the written file, and the elapsed time runs from entry to compress_file_cancellable, so waiting
// for a work permit counts too.
CompressOutcome outcome_of(const CompressRequest& request, const std::filesystem::path& written, std::uint64_t bytes_in,
                           CompressedImage&& image, const imaging::Stopwatch& clock) {
  CompressOutcome o;
  o.input = request.input;
  o.output = text::to_valid_utf8(written.string());
  o.format = request.format;
  o.bytes_in = bytes_in;
  o.bytes_out = image.bytes.size();
  o.width = image.width;
  o.height = image.height;
  o.quality = image.quality;
  o.palette_size = image.palette_size;
  o.lossless = image.lossless;
  o.warnings = std::move(image.warnings);
  o.elapsed_ms = clock.elapsed_ms();
  return o;
}

CompressedImage from_gif(gif::RecompressedGif&& gif) {
  CompressedImage image;
  image.bytes = std::move(gif.bytes);
  image.warnings = std::move(gif.warnings);
  image.palette_size = gif.palette_size;
  image.width = gif.width;
  image.height = gif.height;
  image.quality = gif.quality;
  image.lossless = gif.lossless;
  return image;
}

Cancellable<CompressOutcome> compress_gif_file(const CompressRequest& request, const imaging::OutputTarget& target,
                                               const CancelFlag& cancel, const imaging::Stopwatch& clock) {
  // Opened only for its size; a source that cannot be opened ends the request before any GIF work.
  const std::uint64_t bytes_in = TRY(SourceFile::open(*target.source)).size();
  auto gif = TRY_STEP(gif::compress_gif(request.input, request.quality, request.target_bytes, cancel));
  // The write has to come before from_gif, which moves the bytes out of gif.
  auto written = TRY(imaging::write_output_file(target, gif.bytes));
  return outcome_of(request, written, bytes_in, from_gif(std::move(gif)), clock);
}

}  // namespace

Cancellable<CompressOutcome> compress_file_cancellable(const CompressRequest& request, const CancelFlag& cancel) {
  const imaging::Stopwatch clock;
  const ResolvedPath input = resolve_path(request.input);
  // Settled before the permit and the read, so a refused output costs neither.
  const auto target = TRY(imaging::output_target(input, resolve_path(request.output), request.overwrite));
  if (request.format == CompressFormat::Gif) return compress_gif_file(request, target, cancel, clock);

  // The turn in the work bound comes before the source is read: hundreds of queued commands
  // would otherwise each hold a whole file while they wait.
  WorkLimiter::Permit work = imaging::work_permit_for(input);
  const SourceBytes source = TRY(read_source(input));
  // Works on the undecoded source, so a refusal here avoids the cost of a raster; the second check
  // uses the decoded width and height.
  TRY(imaging::validate_source_dimensions(as_output_format(request.format), source));
  CompressedImage image;
  {
    // The permit is handed over to the decoder, so nothing after this line may rely on work.
    auto decoded = TRY(imaging::decode_image_bytes(source, /*keep_wide_gamut=*/true, std::move(work)));
    TRY(imaging::validate_format_dimensions(as_output_format(request.format), decoded.rgba.width, decoded.rgba.height));
    // EXIF comes from the source bytes and only on request, while the colour profile comes with
    // the decoded image and is passed on whatever keep_metadata says.
    const imaging::OptionalBytes exif = request.keep_metadata ? imaging::extract_exif_normalized(source) : std::nullopt;
    image = TRY(encode(request, decoded, exif));

    // Re-encoding into the source's own upright format must gain something, else the source stays.
    if (same_source_format(decoded.props.format, request.format) && decoded.props.orientation == 1 &&
        image.bytes.size() >= source.size()) {
      // Equal size also counts as no gain: with a source of 50000 bytes, a result of 50000 is
      // replaced and one of 49999 is kept. Width and height stay as decoded.
      image.bytes.assign(source.begin(), source.end());
      // No encoder setting describes copied bytes, so quality and palette size are cleared.
      image.quality.reset();
      image.palette_size.reset();
      image.lossless = true;
      image.warnings.emplace_back(kKeptSourceWarning);
    }
  }  // the raster is released before writing

  auto written = TRY(imaging::write_output_file(target, image.bytes));
  return outcome_of(request, written, source.size(), std::move(image), clock);
}

std::vector<BatchItem> compress_batch_cancellable(const std::vector<CompressRequest>& requests,
                                                  const CancelFlag& cancel,
                                                  const std::function<void(const BatchItem&)>& emit) {
  // Given by position: the work for one request, the item for a request reported as cancelled
  // without touching its file, and the progress callback.
  BatchFunctions<CompressRequest, BatchItem> fns{
      [&](std::size_t index, const CompressRequest& request) {
        BatchItem item{index, request.input, std::nullopt, std::nullopt, false};
        // A failure is stored in this file's item, as the batch itself has no error to return.
        settle(compress_file_cancellable(request, cancel), item.outcome, item.error, item.cancelled);
        return item;
      },
      [](std::size_t index, const CompressRequest& request) {
        return BatchItem{index, request.input, std::nullopt, std::nullopt, true};
      },
      emit};
  return run_bounded_batch_cancellable<CompressRequest, BatchItem>(requests, half_cpus_capped(kWorkerLimit), cancel,
                                                                   fns);
}

}  // namespace velmora::compress
