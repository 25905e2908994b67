#include "imaging/encode/png_rows.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

#include "core/cancel_point.h"
#include "core/ordered_work.h"
#include "core/parallel.h"

namespace velmora::imaging {
namespace {

constexpr std::size_t kWindowBytes = 32768;      // what deflate may look back over
constexpr std::size_t kBlockBytes = 256 * 1024;  // filtered bytes a block deflates

// A filtered byte read as a signed value, its size: the measure the adaptive choice minimises.
inline unsigned magnitude(std::uint8_t b) { return b < 128 ? b : 256u - b; }

// The sum of magnitude(term(i)) over [from, to), in spans whose 32-bit partial sums cannot
// overflow, which lets the compiler keep the loop in vector registers.
template <class Term>
std::size_t row_sum(std::size_t from, std::size_t to, const Term& term) {
  constexpr std::size_t kSpan = std::size_t{1} << 24;  // 128 at most a byte
  std::size_t total = 0;
  while (from < to) {
    const std::size_t end = to - from > kSpan ? from + kSpan : to;
    std::uint32_t part = 0;
    for (std::size_t i = from; i < end; ++i) part += magnitude(term(i));
    total += part, from = end;
  }
  return total;
}

// The Paeth predictor with its distances written out (p - a is b - c, and so on).
inline std::uint8_t paeth(int a, int b, int c) {
  const int pa = std::abs(b - c), pb = std::abs(a - c), pc = std::abs(a + b - 2 * c);
  return static_cast<std::uint8_t>(pa <= pb && pa <= pc ? a : pb <= pc ? b : c);
}

// Filters rows one after another; holds the previous raw row for the filters that look up.
class RowFilter {
 public:
  explicit RowFilter(const PngRows& rows) : rows_(rows), prior_(rows.row_bytes, 0), raw_(rows.row_bytes) {}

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

  // The filter of the smallest signed sum, the earliest of equal ones (None, Sub, Up, Average,
  // Paeth). The sums are taken without writing the trial rows; only the chosen row is written.
  void choose(const std::uint8_t* raw, Bytes& out) {
    const std::size_t n = rows_.row_bytes, bpp = rows_.pixel_bytes, lead = std::min(bpp, n);
    const std::uint8_t* up = prior_.data();
    auto byte = [](int v) { return static_cast<std::uint8_t>(v); };
    const std::size_t sums[5] = {
        row_sum(0, n, [&](std::size_t i) { return raw[i]; }),
        row_sum(0, lead, [&](std::size_t i) { return raw[i]; }) +
            row_sum(bpp, n, [&](std::size_t i) { return byte(raw[i] - raw[i - bpp]); }),
        row_sum(0, n, [&](std::size_t i) { return byte(raw[i] - up[i]); }),
        row_sum(0, lead, [&](std::size_t i) { return byte(raw[i] - (up[i] >> 1)); }) +
            row_sum(bpp, n, [&](std::size_t i) { return byte(raw[i] - ((raw[i - bpp] + up[i]) >> 1)); }),
        row_sum(0, lead, [&](std::size_t i) { return byte(raw[i] - up[i]); }) +  // paeth(0, up, 0) is up
            row_sum(bpp, n, [&](std::size_t i) { return byte(raw[i] - paeth(raw[i - bpp], up[i], up[i - bpp])); })};
    std::uint8_t type = 0;
    for (std::uint8_t t = 1; t <= 4; ++t)
      if (sums[t] < sums[type]) type = t;
    const std::size_t at = out.size();
    out.resize(at + 1 + n);
    out[at] = type;
    write_filtered(type, raw, up, out.data() + at + 1);
  }

  void write_filtered(std::uint8_t type, const std::uint8_t* raw, const std::uint8_t* up, std::uint8_t* o) const {
    const std::size_t n = rows_.row_bytes, bpp = rows_.pixel_bytes, lead = std::min(bpp, n);
    switch (type) {
      case 0: std::memcpy(o, raw, n); break;
      case 1:
        std::memcpy(o, raw, lead);
        for (std::size_t i = bpp; i < n; ++i) o[i] = static_cast<std::uint8_t>(raw[i] - raw[i - bpp]);
        break;
      case 2:
        for (std::size_t i = 0; i < n; ++i) o[i] = static_cast<std::uint8_t>(raw[i] - up[i]);
        break;
      case 3:
        for (std::size_t i = 0; i < lead; ++i) o[i] = static_cast<std::uint8_t>(raw[i] - (up[i] >> 1));
        for (std::size_t i = bpp; i < n; ++i) o[i] = static_cast<std::uint8_t>(raw[i] - ((raw[i - bpp] + up[i]) >> 1));
        break;
      default:
        for (std::size_t i = 0; i < lead; ++i) o[i] = static_cast<std::uint8_t>(raw[i] - up[i]);
        for (std::size_t i = bpp; i < n; ++i)
          o[i] = static_cast<std::uint8_t>(raw[i] - paeth(raw[i - bpp], up[i], up[i - bpp]));
        break;
    }
  }

  const PngRows& rows_;
  Bytes prior_, raw_;
};

// What a thread keeps from block to block: the filtered rows, the deflate output and the
// compressor, so that a whole image makes no fresh large allocation per block.
struct Scratch {
  Bytes filtered;
  Bytes deflated;
  z_stream z{};
  int level = -1, strategy = -1;  // the compressor's, or -1 before it exists
  Scratch() = default;
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;
  ~Scratch() {
    if (strategy >= 0) deflateEnd(&z);
  }

  bool ready(int wanted_level, int wanted) {
    if (level == wanted_level && strategy == wanted) return deflateReset(&z) == Z_OK;
    if (strategy >= 0) deflateEnd(&z), strategy = -1;
    z = z_stream{};
    if (deflateInit2(&z, wanted_level, Z_DEFLATED, -15, 8, wanted) != Z_OK) return false;
    level = wanted_level, strategy = wanted;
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

// zlib's level 6 follows up to 128 earlier places for each match. On the filtered rows of a
// photograph, which look like noise, that search is most of the encode and finds matches no
// better than the newest few places give (the files even come out smaller with 4). Drawings and
// screenshots, whose rows repeat, gain from the deep search. So each block's first bytes are
// compressed both ways and the block takes the short search unless the deep one wins there by
// more than half a percent, or the bytes shrink to under an eighth (where the deep search is
// cheap anyway).
constexpr unsigned kShortChain = 4;
constexpr std::size_t kProbeBytes = 8 * 1024;

// The fast effort's deflate: matches only of the byte just before (runs, as flat areas filter
// to), Huffman codes for the rest. On a photograph's filtered rows, which look like noise, that
// comes within a percent of level 6.
constexpr int kFastLevel = 1;

// Deflates `length` bytes at `in`, primed with the `dictionary` bytes before them, into the
// scratch output from its start; answers the bytes written, or 0 when deflate fails.
std::size_t deflate_run(Scratch& scratch, int level, int strategy, unsigned chain, const std::uint8_t* in,
                        std::size_t length, std::size_t dictionary, int flush) {
  z_stream& z = scratch.z;
  if (!scratch.ready(level, strategy)) return 0;
  if (chain != 0) deflateTune(&z, 8, 16, 128, static_cast<int>(chain));  // level 6's, but the chain
  if (dictionary > 0) deflateSetDictionary(&z, in - dictionary, static_cast<uInt>(dictionary));
  Bytes& out = scratch.deflated;
  out.resize(std::max<std::size_t>(out.size(), deflateBound(&z, static_cast<uLong>(length)) + 16));
  z.next_in = const_cast<Bytef*>(in);
  z.avail_in = static_cast<uInt>(length);
  z.next_out = out.data();
  z.avail_out = static_cast<uInt>(out.size());
  int rc = deflate(&z, flush);
  while (rc == Z_OK && (z.avail_out == 0 || flush == Z_FINISH)) {
    const std::size_t used = out.size() - z.avail_out;
    out.resize(out.size() * 2);
    z.next_out = out.data() + used;
    z.avail_out = static_cast<uInt>(out.size() - used);
    rc = deflate(&z, flush);
  }
  if (rc != (flush == Z_FINISH ? Z_STREAM_END : Z_OK)) return 0;
  return out.size() - z.avail_out;
}

// The chain for a block: 0 (level 6's own) or the short one, by the probe above. Small blocks are
// probed whole.
unsigned chosen_chain(Scratch& scratch, int strategy, const std::uint8_t* in, std::size_t length,
                      std::size_t dictionary) {
  const std::size_t probe = length <= 4 * kProbeBytes ? length : kProbeBytes;
  const std::size_t deep = deflate_run(scratch, 6, strategy, 0, in, probe, dictionary, Z_SYNC_FLUSH);
  const std::size_t shallow = deflate_run(scratch, 6, strategy, kShortChain, in, probe, dictionary, Z_SYNC_FLUSH);
  return deep * 8 < probe || double(deep) * 1.005 < double(shallow) ? 0 : kShortChain;
}

// The rows filtered ahead of a block's own to prime its window.
std::uint32_t primed_rows(const PngRows& rows, std::uint32_t first) {
  const std::size_t line = rows.row_bytes + 1;
  return static_cast<std::uint32_t>(std::min<std::size_t>(first, (kWindowBytes + line - 1) / line));
}

// Rows [first, last) filtered and deflated, primed with the filtered rows before them that the
// window reaches (filtered again here, so that no block waits for another).
Result<PngBlock> make_block(const PngRows& rows, std::uint32_t first, std::uint32_t last, bool final_block) {
  if (cancel_requested()) return fail(kCancelledText);
  thread_local Scratch scratch;
  const std::size_t line = rows.row_bytes + 1;
  const auto primed = primed_rows(rows, first);
  filter_rows(rows, first - primed, last, scratch.filtered);
  const std::size_t dictionary = std::min<std::size_t>(kWindowBytes, std::size_t{primed} * line);
  const std::uint8_t* body = scratch.filtered.data() + std::size_t{primed} * line;
  PngBlock block;
  block.length = std::size_t{last - first} * line;
  block.adler = static_cast<std::uint32_t>(adler32(1, body, static_cast<uInt>(block.length)));

  const bool fast = rows.effort == PngEffort::Fast;
  const int level = fast ? kFastLevel : 6;
  const int strategy = fast ? Z_RLE : rows.filter == PngRowFilter::None ? Z_DEFAULT_STRATEGY : Z_FILTERED;
  const unsigned chain = fast ? 0 : chosen_chain(scratch, strategy, body, block.length, dictionary);
  const std::size_t written = deflate_run(scratch, level, strategy, chain, body, block.length, dictionary,
                                          final_block ? Z_FINISH : Z_SYNC_FLUSH);
  if (written == 0) return fail("PNG encode failed: {}", "deflate failed");
  block.deflated = std::make_shared<const Bytes>(scratch.deflated.begin(), scratch.deflated.begin() + written);
  block.crc = static_cast<std::uint32_t>(crc32(0, block.deflated->data(), static_cast<uInt>(written)));
  return block;
}

}  // namespace

void PngBlocks::rows_changed(std::uint32_t first, std::uint32_t last) {
  if (first >= last) return;
  if (changed_first_ >= changed_last_) changed_first_ = first, changed_last_ = last;
  else changed_first_ = std::min(changed_first_, first), changed_last_ = std::max(changed_last_, last);
}

const PngBlock* PngBlocks::reusable(const Shape& shape, std::size_t index, std::uint32_t from,
                                    std::uint32_t last) const {
  if (shape != shape_ || index >= blocks_.size()) return nullptr;
  if (changed_first_ < changed_last_ && from < changed_last_ && changed_first_ < last) return nullptr;
  return &blocks_[index];
}

void PngBlocks::keep(const Shape& shape, std::vector<PngBlock> blocks) {
  shape_ = shape, blocks_ = std::move(blocks);
  changed_first_ = changed_last_ = 0;
}

Status compress_png_rows(const PngRows& rows, const PngSink& sink, PngBlocks* kept) {
  auto sink_small = [&](ByteView piece) {
    return sink(piece, static_cast<std::uint32_t>(crc32(0, piece.data(), static_cast<uInt>(piece.size()))));
  };
  const std::size_t line = rows.row_bytes + 1;
  const std::uint32_t per_block = static_cast<std::uint32_t>(std::max<std::size_t>(1, kBlockBytes / line));
  const std::size_t blocks = std::max<std::size_t>(1, (std::size_t{rows.height} + per_block - 1) / per_block);
  // Deflate, 32 KiB window, and the level class: the fastest or the default.
  const std::uint8_t header[2] = {0x78, std::uint8_t(rows.effort == PngEffort::Fast ? 0x01 : 0x9C)};
  TRY(sink_small(ByteView(header, 2)));
  const PngBlocks::Shape shape{rows.height,     rows.row_bytes, rows.pixel_bytes,
                               rows.drop_alpha, rows.filter,    rows.effort};
  auto rows_of = [&](std::size_t i) {
    const auto first = static_cast<std::uint32_t>(i * per_block);
    return std::pair{first,
                     static_cast<std::uint32_t>(std::min<std::size_t>(rows.height, first + std::size_t{per_block}))};
  };
  // The kept blocks still good, and the indices of those to make. A block is made of its rows, the
  // rows that prime it and the row above those (the filters look up).
  std::vector<PngBlock> done(blocks);
  std::vector<std::size_t> to_make;
  std::size_t rows_to_make = 0;
  for (std::size_t i = 0; i < blocks; ++i) {
    const auto [first, last] = rows_of(i);
    const std::uint32_t from = first - primed_rows(rows, first);
    if (const PngBlock* same = kept ? kept->reusable(shape, i, from > 0 ? from - 1 : 0, last) : nullptr)
      done[i] = *same;
    else to_make.push_back(i), rows_to_make += last - first;
  }
  uLong adler = 1;
  std::size_t next = 0;  // the next block to hand on
  auto hand_on_until = [&](std::size_t end) -> Status {
    for (; next < end; ++next) {
      adler = adler32_combine(adler, done[next].adler, static_cast<z_off_t>(done[next].length));
      TRY(sink(*done[next].deflated, done[next].crc));
      if (!kept) done[next] = PngBlock{};  // held no longer than a block is on its way
    }
    return {};
  };
  // A helper for every 2 MiB of rows to deflate: each holds about 1 MiB of buffers and a
  // compressor, which a batch of small pictures would otherwise multiply for little gain.
  const std::size_t threads = parallel_threads(to_make.size(), double(line) * rows_to_make, 8.0 * kBlockBytes);
  TRY(run_ordered<PngBlock>(
      to_make.size(), OrderedWorkOptions{.threads = threads, .window = threads + threads / 2 + 1, .helper_bytes = 0},
      [&](std::size_t j) {
        const auto [first, last] = rows_of(to_make[j]);
        return make_block(rows, first, last, to_make[j] + 1 == blocks);
      },
      [&](std::size_t j, PngBlock block) -> Status {
        TRY(hand_on_until(to_make[j]));
        done[to_make[j]] = std::move(block);
        return hand_on_until(to_make[j] + 1);
      }));
  TRY(hand_on_until(blocks));
  const std::uint8_t trailer[4] = {std::uint8_t(adler >> 24), std::uint8_t(adler >> 16), std::uint8_t(adler >> 8),
                                   std::uint8_t(adler)};
  TRY(sink_small(ByteView(trailer, 4)));
  if (kept) kept->keep(shape, std::move(done));
  return {};
}

}  // namespace velmora::imaging
