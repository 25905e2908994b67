/*
 * Finds an image's main subject and remembers the answer per file. detect_subject_for_path looks
 * in the manager's cache, and on a miss decodes the file, runs detect_subject_rgba and stores the
 * result. That function first measures the image's own transparency, and only when this is
 * unusable turns to the model, whose empty answer becomes the centred default. The cache is the
 * state shared between calls, and lookup and store each lock it.
 */
#include "subject/detection.h"

#include <sys/stat.h>

#include <chrono>

#include "core/file_time.h"
#include "core/json_write.h"
#include "core/source_file.h"
#include "core/text.h"
#include "imaging/decode.h"
#include "imaging/file_io.h"
#include "imaging/model_source.h"
#include "imaging/reencode.h"
#include "removebg/request.h"
#include "subject/autocrop.h"
#include "subject/birefnet.h"
#include "subject/manager.h"
#include "subject/vision.h"

namespace velmora::subject {
namespace {

std::uint64_t elapsed_ms(std::chrono::steady_clock::time_point start) { return imaging::elapsed_ms_since(start); }

bool names_regular_file(const std::filesystem::path& p) {
  // The error_code form does not throw, so a path that cannot be examined counts as no file.
  std::error_code ec;
  return std::filesystem::is_regular_file(p, ec);
}

// The model must answer: without it the interface offers its download on this prefix.
Result<SubjectDetection> detect_with_required_birefnet(const imaging::RgbaImage& image,
                                                       removebg::RemoveBgManager& remove_bg,
                                                       const ModelPaths& paths) {
  if (!paths.model || !names_regular_file(*paths.model)) return fail("MODEL_REQUIRED:{}", removebg::kDefaultModelId);
  auto faces = detect_faces(image);
  auto found = TRY(detect_with_birefnet(image, remove_bg, *paths.model));
  // Sets the size and stays as the answer, with confidence 0, when the model finds nothing.
  SubjectDetection d = centre_fallback(image.width, image.height);
  if (faces) d.faces = std::move(*faces);
  if (found) {
    d.subject = found->subject;
    d.centroid = found->centroid;
    d.confidence = found->confidence;
    d.source = SubjectSource::Birefnet;
  }
  return d;
}

}  // namespace

std::optional<AlphaStats> alpha_bounds(const imaging::RgbaImage& image, std::uint8_t min_alpha,
                                       bool need_transparent_share) {
  std::uint32_t min_x = UINT32_MAX, min_y = UINT32_MAX, max_x = 0, max_y = 0;
  std::uint64_t count = 0, transparent = 0;
  double sx = 0, sy = 0, sw = 0;
  const std::uint8_t* p = image.pixels.data();
  for (std::uint32_t y = 0; y < image.height; ++y) {
    for (std::uint32_t x = 0; x < image.width; ++x, p += 4) {
      const std::uint8_t a = p[3];
      if (a <= 10) ++transparent;
      if (a < min_alpha) continue;
      min_x = std::min(min_x, x), max_x = std::max(max_x, x);
      min_y = std::min(min_y, y), max_y = std::max(max_y, y);
      ++count;
      const double w = a / 255.0;
      // Adding 0.5 measures from pixel centres, weighted by alpha: a lone pixel at (3, 5) has its
      // centroid at (3.5, 5.5).
      sx += (x + 0.5) * w, sy += (y + 0.5) * w, sw += w;
    }
  }
  const double total = double(image.width) * image.height;
  // An image without pixels also leaves here, before the division by total.
  if (count == 0 || (need_transparent_share && transparent < 0.01 * total)) return std::nullopt;
  AlphaStats s;
  // The maxima are inclusive, hence the 1: columns 10 to 19 are 10 wide.
  s.bounds = {double(min_x), double(min_y), double(max_x - min_x + 1), double(max_y - min_y + 1)};
  s.centroid = sw > 0 ? SubjectPoint{sx / sw, sy / sw}
                      : SubjectPoint{s.bounds.x + s.bounds.width / 2, s.bounds.y + s.bounds.height / 2};
  s.coverage = count / total;
  return s;
}

SubjectDetection centre_fallback(std::uint32_t width, std::uint32_t height) {
  SubjectDetection d;
  d.width = width, d.height = height;
  // A 1000 by 500 image gives x 150, y 75, width 700, height 350; a side of 1 pixel keeps a length
  // of 1, not 0.7.
  d.subject = {0.15 * width, 0.15 * height, std::max(0.7 * width, 1.0), std::max(0.7 * height, 1.0)};
  d.centroid = {width / 2.0, height / 2.0};
  d.source = SubjectSource::FallbackCenter;
  d.confidence = 0;
  return d;
}

// No system vision engine exists here.
Capabilities detect_capabilities() { return {}; }

Result<SubjectDetection> detect_subject_rgba(const imaging::RgbaImage& image, AutoCropEngine engine,
                                             removebg::RemoveBgManager& remove_bg, const ModelPaths& paths) {
  (void)engine;  // "auto" would ask the vision engines first; there are none, so both go to the model
  const auto start = std::chrono::steady_clock::now();
  if (image.width == 0 || image.height == 0) return fail("image has zero dimensions");
  SubjectDetection d;
  // Coverage outside this range is a speck or nearly the whole image, which says little about a
  // subject, so the model is asked instead.
  if (auto stats = alpha_bounds(image, 16, true); stats && stats->coverage >= 0.002 && stats->coverage <= 0.985) {
    d.width = image.width, d.height = image.height;
    d.subject = stats->bounds;
    d.centroid = stats->centroid;
    d.confidence = 0.99;
    d.source = SubjectSource::Alpha;
    if (auto faces = detect_faces(image)) d.faces = std::move(*faces);
  } else {
    d = TRY(detect_with_required_birefnet(image, remove_bg, paths));
  }
  d.elapsed_ms = elapsed_ms(start);
  return d;
}

Result<SubjectDetection> detect_subject_for_path(const std::string& path, std::optional<AutoCropEngine> engine,
                                                 SubjectDetectManager& manager, removebg::RemoveBgManager& remove_bg,
                                                 const ModelPaths& paths) {
  // The time is read before the file is, so an edit in between leaves the result under the old
  // time and a later lookup misses it.
  const CacheKey key{path_key(path), modified_ns(std::filesystem::path(path)), engine};
  if (auto hit = manager.lookup(key)) return *hit;
  const auto source = TRY(imaging::read_model_source(name_path(path)));
  const auto& rgba = source.decoded.rgba;
  auto d = TRY(detect_subject_rgba(rgba, engine.value_or(AutoCropEngine::Auto), remove_bg, paths));
  d.path = text::to_valid_utf8(path);
  d.cached = false;
  // Errors returned earlier and are not cached, so a path that failed for want of the model is
  // tried again.
  manager.store(key, d);
  return d;
}

std::optional<SubjectDetection> SubjectDetectManager::lookup(const CacheKey& key) {
  std::lock_guard lock(cache_mutex_);
  const SubjectDetection* held = cache_.find(key);
  if (!held) return std::nullopt;
  // Copied under the lock because held points into the cache, which a store on another thread may
  // change. elapsed_ms stays that of the original detection.
  SubjectDetection copy = *held;
  copy.cached = true;
  return copy;
}

void SubjectDetectManager::store(const CacheKey& key, const SubjectDetection& detection) {
  std::lock_guard lock(cache_mutex_);
  cache_.put(key, detection);
}

OJson to_json(const SubjectRect& r) { return json::write(r); }
OJson to_json(const SubjectDetection& d) { return json::write(d); }

}  // namespace velmora::subject
