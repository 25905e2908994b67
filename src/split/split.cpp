/*
 * Cuts one image into tiles and writes each as its own file, and runs batches of such splits.
 * split_file decodes the source once, turns the mode into column and row cuts, settles format and
 * folder, then has tiles encoded in parallel while a single ordered step writes them and fills the
 * outcome. The decoded raster and the encoder are shared read-only by the encoding threads and
 * have to outlive them. A batch divides the processors between the images it splits at once, and
 * turns a failed split into an item with an error.
 */
#include "split/split.h"

#include <fmt/format.h>

#include <cstring>

#include "core/batch.h"
#include "core/ordered_work.h"
#include "core/paths.h"
#include "core/source_file.h"
#include "core/text.h"
#include "imaging/alpha.h"
#include "imaging/decode.h"
#include "imaging/encode.h"
#include "imaging/output.h"
#include "imaging/reencode.h"
#include "split/output_folder.h"

namespace velmora::split {

namespace fs = std::filesystem;

namespace {

// Format and file extension are chosen together so that they cannot disagree.
struct TileFormat {
  imaging::OutputFormat format;
  std::string_view extension;
};

TileFormat tile_format(SplitFormatOption option, imaging::SourceFormat source) {
  using imaging::OutputFormat;
  switch (option) {
    case SplitFormatOption::Png: return {OutputFormat::Png, "png"};
    case SplitFormatOption::Jpeg: return {OutputFormat::Jpeg, "jpg"};
    case SplitFormatOption::Webp: return {OutputFormat::Webp, "webp"};
    // Leaves the switch so that the source's format decides below.
    case SplitFormatOption::Original: break;
  }
  switch (source) {
    case imaging::SourceFormat::Webp: return {OutputFormat::Webp, "webp"};
    // Neither HEIC nor TIFF is written: HEIC tiles become JPEG, TIFF tiles lossless PNG.
    case imaging::SourceFormat::Jpeg:
    case imaging::SourceFormat::Heic: return {OutputFormat::Jpeg, "jpg"};
    case imaging::SourceFormat::Png:
    case imaging::SourceFormat::Tiff: return {OutputFormat::Png, "png"};
  }
  return {OutputFormat::Png, "png"};
}

// Returns the column cuts first, then the row cuts. Columns divide the width and rows the height,
// so cols goes with width although the mode lists rows first.
Result<std::pair<Cuts, Cuts>> cuts_for(const SplitMode& mode, std::uint32_t width, std::uint32_t height) {
  if (const auto* grid = std::get_if<GridMode>(&mode)) {
    // A single tile would only re-encode the image. A 0 beside a larger count gets past this test
    // and is refused by grid_cut_positions.
    if (grid->rows <= 1 && grid->cols <= 1) return fail("rows and columns cannot both be 1");
    auto xs = TRY(grid_cut_positions(width, grid->cols));
    return std::pair{std::move(xs), TRY(grid_cut_positions(height, grid->rows))};
  }
  const auto& fixed = std::get<FixedSizeMode>(mode);
  if (!fixed.tile_width && !fixed.tile_height) return fail("specify at least a tile width or tile height");
  auto xs = TRY(fixed_cut_positions(width, fixed.tile_width));
  return std::pair{std::move(xs), TRY(fixed_cut_positions(height, fixed.tile_height))};
}

// The region has to lie inside the image, as nothing is checked here. Rows are copied one by one
// because the source stride spans the whole image and the tile's only its own width; the factor 4
// is the bytes of an RGBA pixel.
imaging::RgbaImage copy_tile(const imaging::RgbaImage& image, const imaging::PixelRegion& region) {
  auto tile = imaging::RgbaImage::uninitialised(region.width, region.height);
  const std::size_t row_bytes = tile.stride();
  for (std::uint32_t y = 0; y < region.height; ++y)
    std::memcpy(tile.pixels.data() + y * row_bytes,
                image.pixels.data() + (region.y + y) * image.stride() + std::size_t{region.x} * 4, row_bytes);
  return tile;
}

struct EncodedTile {
  imaging::Bytes bytes;
  bool alpha_flattened = false;
};

// Shared by the encoding threads: nothing in it changes while tiles are made.
struct TileEncoder {
  imaging::OutputRecord output;
  // A reference into the decoded image, which therefore has to live as long as the encoder.
  const imaging::OptionalBytes& icc;

  Result<EncodedTile> encode(const imaging::RgbaImage& image, const imaging::PixelRegion& region) const {
    // Tested per tile, so an image too large for the format as a whole can still be split into
    // tiles that fit.
    TRY(imaging::validate_format_dimensions(output.format, region.width, region.height));
    EncodedTile tile;
    if (output.format == imaging::OutputFormat::Jpeg) {
      // Flattened straight out of the source raster: the JPEG encoder takes RGB anyway.
      const auto rgb = imaging::flatten_alpha_onto(image, output.background, region, &tile.alpha_flattened);
      tile.bytes = TRY(imaging::reencode(output, rgb, icc)).bytes;
    } else {
      tile.bytes = TRY(imaging::reencode(output, copy_tile(image, region), icc)).bytes;
    }
    return tile;
  }
};

// The longest span between two neighbouring cuts.
std::uint32_t widest_span(const Cuts& cuts) {
  std::uint32_t widest = 0;
  // Starts at 1 to pair each cut with the one before it: 0, 3, 7, 10 gives 4. The widest column
  // and the tallest row together bound the size of any tile, which split_file uses to estimate the
  // work per tile.
  for (std::size_t k = 1; k < cuts.size(); ++k) widest = std::max(widest, cuts[k] - cuts[k - 1]);
  return widest;
}

// Starts at one digit, so 0 and 9 both give 1, and 120 gives 3.
std::uint32_t decimal_digits(std::uint32_t n) {
  std::uint32_t digits = 1;
  while (n >= 10) n /= 10, ++digits;
  return digits;
}

}  // namespace

// Everything that can refuse the request as a whole comes before output_folder, so a bad mode or
// too many tiles leaves no empty folder behind.
Result<SplitOutcome> split_file(const SplitRequest& request, std::size_t threads) {
  const imaging::Stopwatch clock;
  const ResolvedPath input = name_path(request.input);
  const SourceBytes source = TRY(read_source(input));
  const auto decoded = TRY(imaging::decode_image_bytes(source, /*keep_wide_gamut=*/true));
  const imaging::RgbaImage& image = decoded.rgba;

  const auto [xs, ys] = TRY(cuts_for(request.mode, image.width, image.height));
  // There is one more cut than there are tiles along an axis.
  const auto cols = static_cast<std::uint32_t>(xs.size() - 1);
  const auto rows = static_cast<std::uint32_t>(ys.size() - 1);
  // Multiplied in 64 bits so that a huge product cannot wrap to a small one and pass the limit;
  // once it has passed, the count is narrowed to 32 bits further down.
  const std::uint64_t tile_count = std::uint64_t{cols} * rows;
  if (tile_count > kMaxTiles)
    return fail(fmt::format("split would produce {} tiles ({}\u00d7{}), exceeding the {}-tile limit per image",
                            tile_count, cols, rows, kMaxTiles));

  const TileFormat format = tile_format(request.format, decoded.props.format);
  const bool lossless = format.format == imaging::OutputFormat::Png;
  const TileEncoder encoder{TRY(imaging::make_output_record(format.format, request.quality, request.background)),
                            decoded.icc_profile};
  const std::string stem = tile_stem(input.path);
  const fs::path folder = TRY(output_folder(request, stem));

  SplitOutcome out;
  out.input = request.input;
  out.output_dir = text::to_valid_utf8(folder.string());
  out.source_format = decoded.props.format;
  out.format = format.format;
  out.source_width = image.width;
  out.source_height = image.height;
  out.rows = rows;
  out.cols = cols;
  out.tile_count = static_cast<std::uint32_t>(tile_count);
  out.bytes_in = source.size();
  // Read back from the output record, so the outcome reports the quality in use and not the one
  // sent.
  out.quality = lossless ? std::nullopt : std::optional<std::uint8_t>(encoder.output.quality);
  out.lossless = lossless;
  imaging::add_source_warnings(out.warnings, decoded.props, /*deep_bits=*/9);

  // At least two digits, more when the count needs them, so names sort in reading order: 6 tiles
  // run from _01 to _06, 120 from _001 to _120.
  const int width = static_cast<int>(std::max<std::uint32_t>(2, decimal_digits(out.tile_count)));
  out.outputs.reserve(out.tile_count);
  // Tiles are numbered row by row. With 4 columns, tile 6 is in row 1, column 2, and spans xs[2]
  // to xs[3] and ys[1] to ys[2].
  const auto region = [&](std::size_t n) {
    const auto r = static_cast<std::uint32_t>(n / cols), c = static_cast<std::uint32_t>(n % cols);
    return imaging::PixelRegion{xs[c], ys[r], xs[c + 1] - xs[c], ys[r + 1] - ys[r]};
  };
  // Tiles are encoded on several threads but written one by one in reading order, so the names
  // taken beside existing files and the first failure are those of a serial run.
  const OrderedWorkOptions options{threads, 2 * threads, image_work_bytes(widest_span(xs), widest_span(ys))};
  // Changed only in the ordered writing step below, one tile at a time, so neither this flag nor
  // the outcome needs a lock.
  bool alpha_flattened = false;
  TRY(run_ordered<EncodedTile>(
      tile_count, options, [&](std::size_t n) { return encoder.encode(image, region(n)); },
      [&](std::size_t n, EncodedTile tile) -> Status {
        const auto name = fmt::format("{}_{:0{}}.{}", stem, n + 1, width, format.extension);
        // Existing files are not overwritten, so the name used may differ from the one asked for;
        // the returned path is the one to record.
        const auto written = TRY(imaging::write_output_file(folder / name, tile.bytes, /*overwrite=*/false));
        out.outputs.push_back(text::to_valid_utf8(written.string()));
        out.bytes_out += tile.bytes.size();
        alpha_flattened |= tile.alpha_flattened;
        return {};
      }));
  // One warning for the whole image, however many tiles lost their transparency.
  if (alpha_flattened) out.warnings.push_back({SplitWarningCode::AlphaFlattened, std::nullopt});
  out.first_output = out.outputs.empty() ? std::string() : out.outputs.front();
  out.elapsed_ms = clock.elapsed_ms();
  return out;
}

std::vector<SplitBatchItem> split_batch_cancellable(const std::vector<SplitRequest>& requests, const CancelFlag& cancel,
                                                    const std::function<void(const SplitBatchItem&)>& emit) {
  // The lower bound of 1 keeps an empty request list from giving zero workers, by which the next
  // step would divide.
  const std::size_t workers = std::clamp<std::size_t>(requests.size(), 1, half_cpus_capped(kWorkerLimit));
  // The processors are shared out among the images split at once; the work limiter has the last
  // word on how many threads really run.
  const std::size_t threads = std::max<std::size_t>(1, processor_count() / workers);
  BatchFunctions<SplitRequest, SplitBatchItem> fns{
      [threads](std::size_t index, const SplitRequest& request) {
        SplitBatchItem item{index, request.input, std::nullopt, std::nullopt, false};
        auto outcome = split_file(request, threads);
        // A failure is stored in the item and not returned, so one bad file does not end the
        // batch.
        if (outcome) item.outcome = std::move(*outcome);
        else item.error = std::move(outcome).error();
        return item;
      },
      [](std::size_t index, const SplitRequest& request) {
        // Builds an item without splitting anything: it has neither outcome nor error, and its
        // last member is true, where an item that ran has false.
        return SplitBatchItem{index, request.input, std::nullopt, std::nullopt, true};
      },
      emit};
  return run_bounded_batch_cancellable<SplitRequest, SplitBatchItem>(requests, workers, cancel, fns);
}

}  // namespace velmora::split
