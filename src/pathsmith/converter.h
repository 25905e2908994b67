#pragma once
// The tracing converter: a prepared RGBA raster into filled compound paths, painted in order,
// by black-and-white clustering or by hierarchical colour clustering.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "clustrum/color_clusters/clusters.h"
#include "core/result.h"

namespace velmora::pathsmith {

enum class ColorMode { Color = 0, Binary = 1 };
enum class Hierarchical { Stacked = 0, Cutout = 1 };

struct ConverterConfig {
  ColorMode color_mode = ColorMode::Color;
  Hierarchical hierarchical = Hierarchical::Stacked;
  std::size_t filter_speckle = 4;
  std::int32_t color_precision = 6;
  std::int32_t layer_difference = 16;
  clustrum::PathMode mode = clustrum::PathMode::Spline;
  std::int32_t corner_threshold = 60;  // whole degrees
  double segment_length = 4.0;
  std::size_t max_iterations = 10;
  std::int32_t splice_threshold = 45;  // whole degrees
  std::optional<std::uint32_t> path_precision = 2;
};

struct SvgPath {
  clustrum::CompoundPath path;
  clustrum::Color color;
};

struct SvgFile {
  std::vector<SvgPath> paths;  // first painted first
  std::size_t width = 0;
  std::size_t height = 0;
  std::optional<std::uint32_t> path_precision;
};

// How a trace failed: the one failure the converter answers itself (no free key colour), or a
// stop of the tracing library, which reaches the user unwrapped.
struct ConvertFailure {
  std::string text;
  bool stopped = false;
};

std::expected<SvgFile, ConvertFailure> convert(clustrum::ColorImage image, const ConverterConfig& config);
// The black-and-white trace of a one-bit image already made: a byte a pixel, 1 where the
// binary trace of convert() would find a pixel darker than mid-grey (its shapes), 0 elsewhere.
std::expected<SvgFile, ConvertFailure> convert_bits(std::size_t width, std::size_t height, PixelBytes bits,
                                                    const ConverterConfig& config);

}  // namespace velmora::pathsmith
