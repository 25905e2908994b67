#pragma once
// A prepared image: the source (cut out when asked) on a padded transparent work canvas, its
// cleaned subject mask turned into a distance field, a softened coverage, a reduced field for
// contour tracing, and the sizes the interface needs. Made once, then only read; copies share the
// large buffers.

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/result.h"
#include "imaging/image.h"
#include "imaging/source_format.h"
#include "outline/request.h"

namespace velmora::outline {

struct PreparedOutlineKey {
  std::string input;                     // as the request gave it
  std::optional<std::int64_t> mtime_ns;  // none when the file's time cannot be read
  bool auto_cutout = true;
  bool denoise = true;
  std::uint8_t smoothness_percent = 0;

  // Paths compare component by component, so "a//b" and "a/b/" are "a/b".
  bool operator==(const PreparedOutlineKey& other) const;
};

// round(clamp(smoothness, 0, 1) × 100); a smoothness that is not a number gives 0.
std::uint8_t smoothness_percent(float smoothness);
// The key of `input` as it is on disk now.
PreparedOutlineKey make_key(const std::string& input, bool auto_cutout, bool denoise, float smoothness);
bool same_input_path(const std::string& a, const std::string& b);

struct PreparedOutline {
  PreparedOutlineKey key;
  std::optional<std::filesystem::path> fg_preview;
  std::optional<std::filesystem::path> sdf_preview;
  std::shared_ptr<const imaging::RgbaImage> padded;  // work size, straight alpha
  std::shared_ptr<const std::vector<float>> distance;
  std::shared_ptr<const std::vector<float>> soft_mask;
  std::shared_ptr<const std::vector<float>> small_field;
  std::uint64_t bytes_in = 0;
  OutlineBox bbox;
  std::uint32_t small_width = 0;
  std::uint32_t small_height = 0;
  std::uint32_t source_width = 0;
  std::uint32_t source_height = 0;
  std::uint32_t ref_dim = 1;
  std::uint32_t pad_px = 0;
  std::uint32_t work_width = 0;
  std::uint32_t work_height = 0;
  float max_distance_px = 1;
  std::uint32_t preview_width = 0;
  std::uint32_t preview_height = 0;
  bool has_source_alpha = false;
  imaging::SourceFormat source_format = imaging::SourceFormat::Png;
};

// Separable box filter of radius r, edges clamped; a copy when a side or r is 0.
std::vector<float> box_blur(const std::vector<float>& values, std::uint32_t width, std::uint32_t height,
                            std::uint32_t r);
// Bilinear resampling between pixel-centre grids; a copy at equal sizes, zeros from an empty source.
std::vector<float> resample_bilinear(const std::vector<float>& values, std::uint32_t width, std::uint32_t height,
                                     std::uint32_t target_width, std::uint32_t target_height);

// Removes mask components smaller than max(round(largest × 0.0015), 16) pixels (4-connected).
void remove_specks(std::vector<std::uint8_t>& mask, std::uint32_t width, std::uint32_t height);

// Pixels with alpha below 245: at least 16 of them and at least 0.2 % of the image.
bool has_usable_alpha(const imaging::RgbaImage& image);

// One process-wide numbering for preview pairs and clipboard files.
std::uint64_t next_file_number();

}  // namespace velmora::outline
