#include "split/split.h"

#include <fmt/format.h>

#include <chrono>
#include <cstring>

#include "core/batch.h"
#include "core/paths.h"
#include "core/source_file.h"
#include "core/text.h"
#include "imaging/alpha.h"
#include "imaging/decode.h"
#include "imaging/encode.h"
#include "imaging/hex_color.h"
#include "imaging/output.h"
#include "split/output_folder.h"

namespace velmora::split {

namespace fs = std::filesystem;

namespace {

constexpr std::uint8_t kMinQuality = 10;
constexpr std::uint8_t kMaxQuality = 100;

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

Result<imaging::Rgb> background_colour(const std::optional<std::string>& background) {
  if (!background || text::trim_unicode(*background).empty()) return imaging::kWhite;
  return imaging::parse_hex_color(*background);
}

Result<std::pair<Cuts, Cuts>> cuts_for(const SplitMode& mode, std::uint32_t width, std::uint32_t height) {
  if (const auto* grid = std::get_if<GridMode>(&mode)) {
    if (grid->rows <= 1 && grid->cols <= 1) return fail("rows and columns cannot both be 1");
    auto xs = TRY(grid_cut_positions(width, grid->cols));
    return std::pair{std::move(xs), TRY(grid_cut_positions(height, grid->rows))};
  }
  const auto& fixed = std::get<FixedSizeMode>(mode);
  if (!fixed.tile_width && !fixed.tile_height) return fail("specify at least a tile width or tile height");
  auto xs = TRY(fixed_cut_positions(width, fixed.tile_width));
  return std::pair{std::move(xs), TRY(fixed_cut_positions(height, fixed.tile_height))};
}

imaging::RgbaImage copy_tile(const imaging::RgbaImage& image, std::uint32_t x0, std::uint32_t y0, std::uint32_t x1,
                             std::uint32_t y1) {
  auto tile = imaging::RgbaImage::uninitialised(x1 - x0, y1 - y0);
  const std::size_t row_bytes = tile.stride();
  for (std::uint32_t y = y0; y < y1; ++y)
    std::memcpy(tile.pixels.data() + (y - y0) * row_bytes, image.pixels.data() + y * image.stride() + x0 * 4,
                row_bytes);
  return tile;
}

struct TileEncoder {
  imaging::OutputFormat format;
  std::uint8_t quality;
  imaging::Rgb background;
  const imaging::OptionalBytes& icc;
  bool alpha_flattened = false;

  Result<imaging::Bytes> encode(const imaging::RgbaImage& tile) {
    switch (format) {
      case imaging::OutputFormat::Png: return imaging::encode_png_bytes(tile, icc);
      case imaging::OutputFormat::Webp: return imaging::encode_webp_bytes(tile, quality, icc);
      case imaging::OutputFormat::Jpeg:
        if (imaging::has_transparency(tile)) alpha_flattened = true;
        return imaging::encode_jpeg_bytes(imaging::flatten_alpha_onto(tile, background), quality, icc);
    }
    return fail("unknown output format");
  }
};

std::uint32_t decimal_digits(std::uint32_t n) {
  std::uint32_t digits = 1;
  while (n >= 10) n /= 10, ++digits;
  return digits;
}

std::uint64_t elapsed_ms(std::chrono::steady_clock::time_point start) {
  return static_cast<std::uint64_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count());
}

}  // namespace

Result<SplitOutcome> split_file(const SplitRequest& request) {
  const auto start = std::chrono::steady_clock::now();
  const ResolvedPath input = name_path(request.input);
  const SourceBytes source = TRY(read_source(input));
  const auto decoded = TRY(imaging::decode_image_bytes(source, /*keep_wide_gamut=*/true));
  const imaging::RgbaImage& image = decoded.rgba;

  const auto [xs, ys] = TRY(cuts_for(request.mode, image.width, image.height));
  const auto cols = static_cast<std::uint32_t>(xs.size() - 1);
  const auto rows = static_cast<std::uint32_t>(ys.size() - 1);
  const std::uint64_t tile_count = std::uint64_t{cols} * rows;
  if (tile_count > kMaxTiles)
    return fail(fmt::format("split would produce {} tiles ({}\u00d7{}), exceeding the {}-tile limit per image",
                            tile_count, cols, rows, kMaxTiles));

  const TileFormat format = tile_format(request.format, decoded.props.format);
  const bool lossless = format.format == imaging::OutputFormat::Png;
  const std::uint8_t quality = std::clamp(request.quality, kMinQuality, kMaxQuality);
  TileEncoder encoder{format.format, quality, TRY(background_colour(request.background)), decoded.icc_profile};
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
  out.quality = lossless ? std::nullopt : std::optional<std::uint8_t>(quality);
  out.lossless = lossless;
  if (decoded.props.frame_count > 1)
    out.warnings.push_back({SplitWarningCode::MultiPage, std::to_string(decoded.props.frame_count)});
  if (decoded.props.bit_depth > 8)
    out.warnings.push_back({SplitWarningCode::BitDepth, std::to_string(decoded.props.bit_depth)});

  const int width = static_cast<int>(std::max<std::uint32_t>(2, decimal_digits(out.tile_count)));
  out.outputs.reserve(out.tile_count);
  std::uint32_t number = 0;
  for (std::uint32_t r = 0; r < rows; ++r) {
    for (std::uint32_t c = 0; c < cols; ++c) {
      const auto tile = copy_tile(image, xs[c], ys[r], xs[c + 1], ys[r + 1]);
      TRY(imaging::validate_format_dimensions(format.format, tile.width, tile.height));
      const auto bytes = TRY(encoder.encode(tile));
      const auto name = fmt::format("{}_{:0{}}.{}", stem, ++number, width, format.extension);
      const auto written = TRY(imaging::write_output_file(folder / name, bytes, /*overwrite=*/false));
      out.outputs.push_back(text::to_valid_utf8(written.string()));
      out.bytes_out += bytes.size();
    }
  }
  if (encoder.alpha_flattened) out.warnings.push_back({SplitWarningCode::AlphaFlattened, std::nullopt});
  out.first_output = out.outputs.empty() ? std::string() : out.outputs.front();
  out.elapsed_ms = elapsed_ms(start);
  return out;
}

std::vector<SplitBatchItem> split_batch_cancellable(const std::vector<SplitRequest>& requests, const CancelFlag& cancel,
                                                    const std::function<void(const SplitBatchItem&)>& emit) {
  BatchFunctions<SplitRequest, SplitBatchItem> fns{
      [](std::size_t index, const SplitRequest& request) {
        SplitBatchItem item{index, request.input, std::nullopt, std::nullopt, false};
        auto outcome = split_file(request);
        if (outcome) item.outcome = std::move(*outcome);
        else item.error = std::move(outcome).error();
        return item;
      },
      [](std::size_t index, const SplitRequest& request) {
        return SplitBatchItem{index, request.input, std::nullopt, std::nullopt, true};
      },
      emit};
  return run_bounded_batch_cancellable<SplitRequest, SplitBatchItem>(requests, half_cpus_capped(kWorkerLimit), cancel,
                                                                     fns);
}

}  // namespace velmora::split
