#include "imaging/encode/png_rows.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/cancel_point.h"
#include "core/ordered_work.h"
#include "core/parallel.h"

namespace velmora::imaging {
namespace {

constexpr std::size_t kWindowBytes = 32768;      // what deflate may look back over
constexpr std::size_t kBlockBytes = 256 * 1024;  // filtered bytes a block deflates

// Sum of the bytes read as signed values, the measure the adaptive choice minimises.
std::size_t signed_sum(const std::uint8_t* p, std::size_t n) {
  std::size_t sum = 0;
  for (std::size_t i = 0; i < n; ++i) sum += p[i] < 128 ? p[i] : 256 - p[i];
  return sum;
}

std::uint8_t paeth(int a, int b, int c) {
  const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
  return static_cast<std::uint8_t>(pa <= pb && pa <= pc ? a : pb <= pc ? b : c);
}

// Filters rows one after another; holds the previous raw row for the filters that look up.
class RowFilter {
 public:
  explicit RowFilter(const PngRows& rows)
      : rows_(rows), prior_(rows.row_bytes, 0), raw_(rows.row_bytes), trial_(4, Bytes(rows.row_bytes)) {}

  // Takes row y as the one above the next appended, without writing it.
  void seed(std::uint32_t y) { std::memcpy(prior_.data(), raw_row(y), rows_.row_bytes); }

  // Appends row y (its filter byte, then its bytes) to `out`; rows must come in order.
  void append(std::uint32_t y, Bytes& out) {
    const std::uint8_t* raw = raw_row(y);
    const std::size_t n = rows_.row_bytes;
    if (rows_.filter == PngRowFilter::None) {
      out.push_back(0);
      out.insert(out.end(), raw, raw + n);
    } else {
      choose(raw, out);
    }
    std::memcpy(prior_.data(), raw, n);
  }

 private:
  const std::uint8_t* raw_row(std::uint32_t y) {
    const std::uint8_t* src = rows_.data + std::size_t{y} * rows_.stride;
    if (!rows_.drop_alpha) return src;
    for (std::size_t x = 0, o = 0; o < rows_.row_bytes; x += 4, o += 3) std::memcpy(&raw_[o], &src[x], 3);
    return raw_.data();
  }

  // The filter of the smallest signed sum, the earliest of equal ones (None, Sub, Up, Average, Paeth).
  void choose(const std::uint8_t* raw, Bytes& out) {
    const std::size_t n = rows_.row_bytes, bpp = rows_.pixel_bytes;
    const std::uint8_t* up = prior_.data();
    std::uint8_t *sub = trial_[0].data(), *vert = trial_[1].data(), *avg = trial_[2].data(), *pa = trial_[3].data();
    for (std::size_t i = 0; i < bpp && i < n; ++i) {
      sub[i] = raw[i];
      vert[i] = static_cast<std::uint8_t>(raw[i] - up[i]);
      avg[i] = static_cast<std::uint8_t>(raw[i] - (up[i] >> 1));
      pa[i] = static_cast<std::uint8_t>(raw[i] - up[i]);  // paeth(0, up, 0) is up
    }
    for (std::size_t i = bpp; i < n; ++i) {
      sub[i] = static_cast<std::uint8_t>(raw[i] - raw[i - bpp]);
      vert[i] = static_cast<std::uint8_t>(raw[i] - up[i]);
      avg[i] = static_cast<std::uint8_t>(raw[i] - ((raw[i - bpp] + up[i]) >> 1));
      pa[i] = static_cast<std::uint8_t>(raw[i] - paeth(raw[i - bpp], up[i], up[i - bpp]));
    }
    const std::uint8_t* best = raw;
    std::uint8_t type = 0;
    std::size_t least = signed_sum(raw, n);
    for (std::uint8_t t = 1; t <= 4; ++t) {
      const std::size_t sum = signed_sum(trial_[t - 1].data(), n);
      if (sum < least) least = sum, best = trial_[t - 1].data(), type = t;
    }
    out.push_back(type);
    out.insert(out.end(), best, best + n);
  }

  const PngRows& rows_;
  Bytes prior_, raw_;
  std::vector<Bytes> trial_;
};

struct Block {
  Bytes deflated;
  uLong adler = 1;
  std::size_t length = 0;  // filtered bytes it holds
};

// What a thread keeps from block to block: the filtered rows, the deflate output and the
// compressor, so that a whole image makes no fresh large allocation per block.
struct Scratch {
  Bytes filtered;
  Bytes deflated;
  z_stream z{};
  int strategy = -1;  // the compressor's, or -1 before it exists
  Scratch() = default;
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;
  ~Scratch() {
    if (strategy >= 0) deflateEnd(&z);
  }

  bool ready(int wanted) {
    if (strategy == wanted) return deflateReset(&z) == Z_OK;
    if (strategy >= 0) deflateEnd(&z), strategy = -1;
    z = z_stream{};
    if (deflateInit2(&z, 6, Z_DEFLATED, -15, 8, wanted) != Z_OK) return false;
    strategy = wanted;
    return true;
  }
};

// Filtered rows [start, last) into `out`, `start` seeded with the row above it.
void filter_rows(const PngRows& rows, std::uint32_t start, std::uint32_t last, Bytes& out) {
  RowFilter filter(rows);
  out.clear();
  out.reserve(std::size_t{last - start} * (rows.row_bytes + 1));
  if (start > 0) filter.seed(start - 1);
  for (std::uint32_t y = start; y < last; ++y) filter.append(y, out);
}

// Rows [first, last) filtered and deflated, primed with the filtered rows before them that the
// window reaches (filtered again here, so that no block waits for another).
Result<Block> make_block(const PngRows& rows, std::uint32_t first, std::uint32_t last, bool final_block) {
  if (cancel_requested()) return fail(kCancelledText);
  thread_local Scratch scratch;
  const std::size_t line = rows.row_bytes + 1;
  const auto primed = static_cast<std::uint32_t>(std::min<std::size_t>(first, (kWindowBytes + line - 1) / line));
  filter_rows(rows, first - primed, last, scratch.filtered);
  const std::size_t dictionary = std::min<std::size_t>(kWindowBytes, std::size_t{primed} * line);
  const std::uint8_t* body = scratch.filtered.data() + std::size_t{primed} * line;
  Block block;
  block.length = std::size_t{last - first} * line;
  block.adler = adler32(1, body, static_cast<uInt>(block.length));

  z_stream& z = scratch.z;
  if (!scratch.ready(rows.filter == PngRowFilter::None ? Z_DEFAULT_STRATEGY : Z_FILTERED))
    return fail("PNG encode failed: {}", "out of memory");
  if (dictionary > 0) deflateSetDictionary(&z, body - dictionary, static_cast<uInt>(dictionary));
  Bytes& out = scratch.deflated;
  out.resize(std::max<std::size_t>(out.size(), deflateBound(&z, static_cast<uLong>(block.length)) + 16));
  z.next_in = const_cast<Bytef*>(body);
  z.avail_in = static_cast<uInt>(block.length);
  z.next_out = out.data();
  z.avail_out = static_cast<uInt>(out.size());
  const int flush = final_block ? Z_FINISH : Z_SYNC_FLUSH;
  int rc = deflate(&z, flush);
  while (rc == Z_OK && (z.avail_out == 0 || final_block)) {
    const std::size_t used = out.size() - z.avail_out;
    out.resize(out.size() * 2);
    z.next_out = out.data() + used;
    z.avail_out = static_cast<uInt>(out.size() - used);
    rc = deflate(&z, flush);
  }
  if (rc != (final_block ? Z_STREAM_END : Z_OK)) return fail("PNG encode failed: {}", "deflate failed");
  block.deflated.assign(out.begin(), out.end() - z.avail_out);
  return block;
}

}  // namespace

Status compress_png_rows(const PngRows& rows, const std::function<Status(ByteView)>& sink) {
  const std::size_t line = rows.row_bytes + 1;
  const std::uint32_t per_block = static_cast<std::uint32_t>(std::max<std::size_t>(1, kBlockBytes / line));
  const std::size_t blocks = std::max<std::size_t>(1, (std::size_t{rows.height} + per_block - 1) / per_block);
  const std::uint8_t header[2] = {0x78, 0x9C};  // deflate, 32 KiB window, default level
  TRY(sink(ByteView(header, 2)));
  uLong adler = 1;
  // A helper for every 2 MiB of rows: each holds about 1 MiB of buffers and a compressor, which a
  // batch of small pictures would otherwise multiply for little gain.
  const std::size_t threads = parallel_threads(blocks, double(line) * rows.height, 8.0 * kBlockBytes);
  TRY(run_ordered<Block>(
      blocks, OrderedWorkOptions{.threads = threads, .window = threads + threads / 2 + 1, .helper_bytes = 0},
      [&](std::size_t i) {
        const auto first = static_cast<std::uint32_t>(i * per_block);
        const auto last =
            static_cast<std::uint32_t>(std::min<std::size_t>(rows.height, first + std::size_t{per_block}));
        return make_block(rows, first, last, i + 1 == blocks);
      },
      [&](std::size_t, Block block) -> Status {
        adler = adler32_combine(adler, block.adler, static_cast<z_off_t>(block.length));
        return sink(block.deflated);
      }));
  const std::uint8_t trailer[4] = {std::uint8_t(adler >> 24), std::uint8_t(adler >> 16), std::uint8_t(adler >> 8),
                                   std::uint8_t(adler)};
  return sink(ByteView(trailer, 4));
}

}  // namespace velmora::imaging
