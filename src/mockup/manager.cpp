/*
 * Loads device frames with their masks and keeps the decoded results for reuse, keyed by the two
 * content hashes. On a miss it reads and decodes both files, requires equal dimensions, and
 * derives a silhouette, a grey mask and, if none were supplied, the inset at the top of the
 * screen. One mutex guards the decoded frames and their counter, another the table of per-file
 * locks. Neither is held during file reads or decoding.
 */
#include "mockup/manager.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <deque>

#include "imaging/decode.h"
#include "mockup/raster.h"

namespace velmora::mockup {

namespace {

// The weights 77, 150 and 29 add up to 256, so the shift by 8 divides by their sum and 128 rounds
// to nearest. White gives (65280 + 128) >> 8 = 255, which still fits a byte. Alpha is ignored.
std::vector<std::uint8_t> to_gray(const imaging::RgbaImage& image) {
  std::vector<std::uint8_t> gray(static_cast<std::size_t>(image.width) * image.height);
  for (std::size_t i = 0; i < gray.size(); ++i) {
    const std::uint8_t* p = &image.pixels[i * 4];
    gray[i] = static_cast<std::uint8_t>((77u * p[0] + 150u * p[1] + 29u * p[2] + 128u) >> 8);
  }
  return gray;
}

}  // namespace

// Callers asking for the same file name get the same mutex, created on first request. The table's
// own lock is released on return, so holding a file's mutex does not block requests for others.
std::shared_ptr<std::mutex> MockupManager::asset_lock(const std::string& file) {
  std::lock_guard guard(locks_mutex_);
  auto& lock = asset_locks_[file];
  if (!lock) lock = std::make_shared<std::mutex>();
  return lock;
}

// Paths, screen and insets matter only on a miss; a hit returns the entry as it was first built.
// Because the lock is dropped while decoding, two threads missing the same key may both decode it,
// and the counter then rises by two.
Result<SharedFrame> MockupManager::load_decoded_frame(const std::string& frame_path, const std::string& mask_path,
                                                      const std::string& frame_sha, const std::string& mask_sha,
                                                      const ScreenRect& screen,
                                                      const std::optional<ScreenSafeInsets>& insets) {
  const Key key{frame_sha, mask_sha};
  {
    std::lock_guard guard(frames_mutex_);
    // The shared pointer is copied while the lock is held, so the caller's frame stays alive even
    // if the cache is cleared afterwards.
    if (const SharedFrame* held = frames_.find(key)) return *held;
  }
  auto frame_bytes = read_whole_file(frame_path);
  if (!frame_bytes) return fail("cannot read device frame {}: {}", frame_path, frame_bytes.error());
  auto mask_bytes = read_whole_file(mask_path);
  if (!mask_bytes) return fail("cannot read device mask {}: {}", mask_path, mask_bytes.error());
  auto frame = imaging::decode_image_bytes(*frame_bytes, false);
  if (!frame) return fail("cannot decode device frame WebP: {}", frame.error());
  auto mask = imaging::decode_image_bytes(*mask_bytes, false);
  if (!mask) return fail("cannot decode device mask WebP: {}", mask.error());
  const auto& f = frame->rgba;
  const auto& m = mask->rgba;
  if (m.width != f.width || m.height != f.height)
    return fail("device mask dimensions {}x{} do not match frame {}x{}", m.width, m.height, f.width, f.height);

  auto decoded = std::make_shared<DecodedDeviceFrame>();
  // The silhouette and the insets read the frame's pixels through f, so both must be computed
  // before the image is moved into the result below.
  decoded->silhouette = compute_silhouette(f);
  decoded->mask_gray = to_gray(m);
  decoded->screen = screen;
  decoded->safe_insets = insets ? *insets : detect_safe_insets(f, screen);
  decoded->frame_rgba = std::move(frame->rgba);
  SharedFrame shared = std::move(decoded);

  std::lock_guard guard(frames_mutex_);
  ++decodes_;
  frames_.put(key, shared);
  return shared;
}

void MockupManager::clear_decoded_cache() {
  std::lock_guard guard(frames_mutex_);
  frames_.clear();
}

std::uint64_t MockupManager::decode_count() const {
  std::lock_guard guard(frames_mutex_);
  return decodes_;
}

// Fills inward from the border through pixels with alpha of at most 10, in four directions. Pixels
// reached this way keep their alpha, while equally clear ones enclosed by the frame become 255. In
// a 3x3 image with an opaque ring and a clear centre, the centre is never reached and turns
// opaque.
std::vector<std::uint8_t> compute_silhouette(const imaging::RgbaImage& frame) {
  const std::size_t w = frame.width, h = frame.height;
  std::vector<std::uint8_t> out(w * h);
  std::vector<std::uint8_t> reached(w * h, 0);
  auto alpha = [&](std::size_t i) { return frame.pixels[i * 4 + 3]; };
  std::deque<std::size_t> queue;
  auto seed = [&](std::size_t x, std::size_t y) {
    const std::size_t i = y * w + x;
    if (!reached[i] && alpha(i) <= 10) {
      // Marking on entry to the queue, not on removal, keeps a pixel from being queued twice.
      reached[i] = 1;
      queue.push_back(i);
    }
  };
  for (std::size_t x = 0; x < w; ++x) {
    seed(x, 0);
    if (h > 0) seed(x, h - 1);
  }
  for (std::size_t y = 0; y < h; ++y) {
    seed(0, y);
    if (w > 0) seed(w - 1, y);
  }
  while (!queue.empty()) {
    const std::size_t i = queue.front();
    queue.pop_front();
    const std::size_t x = i % w, y = i / w;
    if (x > 0) seed(x - 1, y);
    if (x + 1 < w) seed(x + 1, y);
    if (y > 0) seed(x, y - 1);
    if (y + 1 < h) seed(x, y + 1);
  }
  for (std::size_t i = 0; i < w * h; ++i) out[i] = reached[i] || alpha(i) > 10 ? alpha(i) : 255;
  return out;
}

// Looks for frame pixels that cover the top of the screen, in its middle half and upper 14
// percent. For a screen 400 wide and 800 high at x = 100, that is columns 200 to 399 and 112 rows;
// if the lowest hit is in row 39, top becomes 40. Only top is ever set.
ScreenSafeInsets detect_safe_insets(const imaging::RgbaImage& frame, const ScreenRect& screen) {
  ScreenSafeInsets insets;
  // Rejecting an origin outside the frame also keeps the unsigned subtractions below from
  // wrapping.
  if (screen.width == 0 || screen.height == 0 || screen.x >= frame.width || screen.y >= frame.height) return insets;
  const std::uint32_t W = std::min(screen.width, frame.width - screen.x);
  const std::uint32_t H = std::min(screen.height, frame.height - screen.y);
  const std::int64_t x0 = screen.x + round_half_away(W / 4.0);
  const std::int64_t x1 = std::min<std::int64_t>(screen.x + round_half_away(W * 0.75), screen.x + W);
  if (x0 >= x1) return insets;
  const std::uint32_t rows = std::min<std::uint32_t>(H, std::max<std::int64_t>(round_half_away(H * 0.14), 1));
  for (std::uint32_t r = 0; r < rows; ++r) {
    const std::size_t y = screen.y + r;
    // Every second column is sampled, so a covering part one pixel wide can be missed.
    for (std::int64_t x = x0; x < x1; x += 2) {
      if (frame.pixels[(y * frame.width + static_cast<std::size_t>(x)) * 4 + 3] > 128) {
        // Later rows overwrite the value, so the lowest covered row decides, even with clear rows
        // above it.
        insets.top = r + 1;
        break;
      }
    }
  }
  return insets;
}

}  // namespace velmora::mockup
