#include "imaging/resample.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <memory>
#include <numbers>

#include "core/cancel_point.h"
#include "core/parallel.h"

namespace velmora::imaging {
namespace {

// Four channels in one SSE register; GCC's vector extension keeps the inner loops portable.
typedef float v4f __attribute__((vector_size(16)));
typedef std::int32_t v4i __attribute__((vector_size(16)));

double sinc(double x) {
  if (x == 0.0) return 1.0;
  x *= std::numbers::pi;
  return std::sin(x) / x;
}

double kernel_weight(ResampleKernel k, double x) {
  x = std::fabs(x);
  switch (k) {
    case ResampleKernel::Lanczos3:
      return x < 3.0 ? sinc(x) * sinc(x / 3.0) : 0.0;
    case ResampleKernel::CatmullRom:
      if (x < 1.0) return (1.5 * x - 2.5) * x * x + 1.0;
      if (x < 2.0) return ((-0.5 * x + 2.5) * x - 4.0) * x + 2.0;
      return 0.0;
    case ResampleKernel::Mitchell: {
      constexpr double B = 1.0 / 3.0, C = 1.0 / 3.0;
      if (x < 1.0) return ((12 - 9 * B - 6 * C) * x * x * x + (-18 + 12 * B + 6 * C) * x * x + (6 - 2 * B)) / 6;
      if (x < 2.0)
        return ((-B - 6 * C) * x * x * x + (6 * B + 30 * C) * x * x + (-12 * B - 48 * C) * x + (8 * B + 24 * C)) / 6;
      return 0.0;
    }
    case ResampleKernel::Bilinear:
      return x < 1.0 ? 1.0 - x : 0.0;
    case ResampleKernel::Nearest:
      return 1.0;
  }
  return 0.0;
}

double kernel_support(ResampleKernel k) {
  switch (k) {
    case ResampleKernel::Lanczos3: return 3.0;
    case ResampleKernel::CatmullRom:
    case ResampleKernel::Mitchell: return 2.0;
    case ResampleKernel::Bilinear: return 1.0;
    case ResampleKernel::Nearest: return 0.0;
  }
  return 0.0;
}

}  // namespace

// The taps of one axis: for output index i, source indices first[i] .. first[i] + count[i] - 1
// with weights w[i * ksize ...], summing to 1.
struct Axis {
  std::vector<std::uint32_t> first, count;
  std::vector<float> w;
  std::uint32_t ksize = 1;

  // Source indices [lo, hi) that any output reads.
  std::uint32_t lo() const { return first.front(); }
  std::uint32_t hi() const { return first.back() + count.back(); }
};

namespace {

// The kernel is widened by the reduction factor when shrinking, centred on each output pixel's
// centre mapped into the box, cut at the source's edges and renormalised there.
Axis make_axis(std::uint32_t in_size, double in0, double in1, std::uint32_t out_size, ResampleKernel k) {
  Axis a;
  a.first.resize(out_size);
  a.count.resize(out_size);
  const double scale = (in1 - in0) / out_size;
  if (k == ResampleKernel::Nearest) {
    a.w.assign(out_size, 1.0f);
    for (std::uint32_t i = 0; i < out_size; ++i) {
      const double x = std::floor(in0 + (i + 0.5) * scale);
      a.first[i] = static_cast<std::uint32_t>(std::clamp(x, 0.0, static_cast<double>(in_size - 1)));
      a.count[i] = 1;
    }
    return a;
  }
  const double filter_scale = std::max(scale, 1.0);
  const double support = kernel_support(k) * filter_scale;
  a.ksize = static_cast<std::uint32_t>(std::ceil(support)) * 2 + 1;
  a.w.assign(static_cast<std::size_t>(out_size) * a.ksize, 0.0f);
  std::vector<double> taps(a.ksize);
  for (std::uint32_t i = 0; i < out_size; ++i) {
    const double centre = in0 + (i + 0.5) * scale;
    const double lo = std::clamp(std::floor(centre - support + 0.5), 0.0, static_cast<double>(in_size - 1));
    const double hi = std::clamp(std::floor(centre + support + 0.5), lo + 1, static_cast<double>(in_size));
    const auto xmin = static_cast<std::uint32_t>(lo);
    const auto n = std::min(static_cast<std::uint32_t>(hi) - xmin, a.ksize);
    double sum = 0;
    for (std::uint32_t t = 0; t < n; ++t) {
      taps[t] = kernel_weight(k, (xmin + t - centre + 0.5) / filter_scale);
      sum += taps[t];
    }
    float* w = &a.w[static_cast<std::size_t>(i) * a.ksize];
    for (std::uint32_t t = 0; t < n; ++t) w[t] = static_cast<float>(sum != 0 ? taps[t] / sum : 0);
    a.first[i] = xmin;
    a.count[i] = n;
  }
  return a;
}

}  // namespace

// One band of output rows, fed the source rows it needs in order. Horizontal results wait in a
// ring as tall as the vertical kernel.
struct RowResampler::Plan {
  std::uint32_t src_w, src_h, dst_w, dst_h;
  ResampleKernel kernel;
  AlphaMode alpha;
  std::shared_ptr<const Axis> h, v;
  std::uint32_t y0 = 0, y1 = 0;  // output rows of this band
  std::uint8_t* out = nullptr;   // the output raster's first byte
  RgbaImage owned;               // the output when this plan owns it
  std::uint32_t cap = 1;
  std::vector<v4f> ring;         // cap rows of dst_w pixels, premultiplied
  std::vector<std::uint32_t> ring_raw;  // nearest: picked source pixels as they are
  std::vector<v4f> line;         // one source row, premultiplied
  std::uint32_t src_row = 0;     // the next row fed
  std::uint32_t out_row = 0;     // the next output row to emit

  void init(std::uint32_t first, std::uint32_t last) {
    y0 = first, y1 = last, out_row = first;
    cap = 1;
    for (std::uint32_t y = y0; y < y1; ++y) cap = std::max(cap, v->count[y]);
    if (kernel == ResampleKernel::Nearest) {
      ring_raw.resize(static_cast<std::size_t>(cap) * dst_w);
    } else {
      ring.resize(static_cast<std::size_t>(cap) * dst_w);
      line.resize(h->hi() - h->lo());
    }
  }
  std::uint32_t rows_lo() const { return v->first[y0]; }
  std::uint32_t rows_hi() const { return v->first[y1 - 1] + v->count[y1 - 1]; }

  void horizontal(const std::uint8_t* row, std::uint32_t r) {
    const std::uint32_t x0 = h->lo(), span = h->hi() - x0;
    if (kernel == ResampleKernel::Nearest) {
      std::uint32_t* dst = &ring_raw[static_cast<std::size_t>(r % cap) * dst_w];
      for (std::uint32_t x = 0; x < dst_w; ++x) std::memcpy(&dst[x], row + static_cast<std::size_t>(h->first[x]) * 4, 4);
      return;
    }
    const std::uint8_t* p = row + static_cast<std::size_t>(x0) * 4;
    constexpr float k = 1.0f / 255.0f;
    for (std::uint32_t x = 0; x < span; ++x, p += 4) {
      v4f c = {float(p[0]), float(p[1]), float(p[2]), float(p[3])};
      if (alpha == AlphaMode::Straight && p[3] != 255) {
        const float a = p[3] * k;
        c = v4f{c[0] * a, c[1] * a, c[2] * a, c[3]};
      }
      line[x] = c;
    }
    v4f* dst = &ring[static_cast<std::size_t>(r % cap) * dst_w];
    const std::uint32_t ks = h->ksize;
    for (std::uint32_t x = 0; x < dst_w; ++x) {
      const float* w = &h->w[static_cast<std::size_t>(x) * ks];
      const v4f* s = &line[h->first[x] - x0];
      v4f acc = {0, 0, 0, 0};
      for (std::uint32_t t = 0, n = h->count[x]; t < n; ++t) acc += w[t] * s[t];
      dst[x] = acc;
    }
  }

  void vertical(std::uint32_t y) {
    std::uint8_t* o = out + static_cast<std::size_t>(y) * dst_w * 4;
    const std::uint32_t first = v->first[y], n = v->count[y];
    if (kernel == ResampleKernel::Nearest) {
      std::memcpy(o, &ring_raw[static_cast<std::size_t>(first % cap) * dst_w], static_cast<std::size_t>(dst_w) * 4);
      return;
    }
    const float* w = &v->w[static_cast<std::size_t>(y) * v->ksize];
    const v4f* rows[64];
    const v4f** rp = n <= 64 ? rows : new const v4f*[n];
    for (std::uint32_t t = 0; t < n; ++t) rp[t] = &ring[static_cast<std::size_t>((first + t) % cap) * dst_w];
    for (std::uint32_t x = 0; x < dst_w; ++x, o += 4) {
      v4f acc = {0, 0, 0, 0};
      for (std::uint32_t t = 0; t < n; ++t) acc += w[t] * rp[t][x];
      store(acc, o);
    }
    if (rp != rows) delete[] rp;
  }

  void store(v4f acc, std::uint8_t* o) const {
    const float a = std::clamp(acc[3], 0.0f, 255.0f);
    if (a < 0.5f) {
      std::memset(o, 0, 4);
      return;
    }
    const float top = alpha == AlphaMode::Straight ? 255.0f : a;
    // An opaque pixel skips the division: 255 / 255 is exactly 1.
    const float m = alpha == AlphaMode::Straight && a != 255.0f ? 255.0f / a : 1.0f;
    // The three channels at once, clamped as std::clamp does and truncated as a cast does.
    const v4f lo = {0, 0, 0, 0}, hi = {top, top, top, top};
    v4f c = acc * m;
    c = c < lo ? lo : c;
    c = hi < c ? hi : c;
    const v4i q = __builtin_convertvector(c + 0.5f, v4i);
    for (int k = 0; k < 3; ++k) o[k] = static_cast<std::uint8_t>(q[k]);
    o[3] = static_cast<std::uint8_t>(a + 0.5f);
  }

  // Takes source row `r`; emits every output row whose taps are now all in the ring.
  void feed(const std::uint8_t* row, std::uint32_t r) {
    if (r < rows_lo() || r >= rows_hi()) return;
    horizontal(row, r);
    while (out_row < y1 && v->first[out_row] + v->count[out_row] - 1 <= r) vertical(out_row++);
  }
};

namespace {

Result<std::unique_ptr<RowResampler::Plan>> make_plan(std::uint32_t src_w, std::uint32_t src_h, std::uint32_t width,
                                                      std::uint32_t height, const ResampleOptions& o) {
  if (src_w == 0 || src_h == 0 || width == 0 || height == 0)
    return fail("resize failed: {}", "source and destination must not be empty");
  const SourceBox box = o.box.value_or(SourceBox{0, 0, double(src_w), double(src_h)});
  const bool finite = std::isfinite(box.left) && std::isfinite(box.top) && std::isfinite(box.width) &&
                      std::isfinite(box.height);
  if (!finite || box.width <= 0 || box.height <= 0 || box.left < 0 || box.top < 0 ||
      box.left + box.width > src_w + 1e-6 || box.top + box.height > src_h + 1e-6)
    return fail("resize failed: {}", "the source box lies outside the image");
  auto p = std::make_unique<RowResampler::Plan>();
  p->src_w = src_w, p->src_h = src_h, p->dst_w = width, p->dst_h = height;
  p->kernel = o.kernel;
  p->alpha = o.alpha;
  p->h = std::make_shared<Axis>(make_axis(src_w, box.left, box.left + box.width, width, o.kernel));
  p->v = std::make_shared<Axis>(make_axis(src_h, box.top, box.top + box.height, height, o.kernel));
  return p;
}

// Threads a resample earns: about one per 4 million multiply-adds, at most one per band of 16 rows.
std::size_t thread_count(const RowResampler::Plan& p, unsigned asked) {
  if (asked != 0) return std::max(1u, std::min<unsigned>(asked, p.dst_h));
  const double work = double(p.v->hi() - p.v->lo()) * p.dst_w * p.h->ksize + double(p.dst_h) * p.dst_w * p.v->ksize;
  return parallel_threads(p.dst_h / 16 + 1, work, 4e6);
}

}  // namespace

Result<RgbaImage> resample(const RgbaImage& src, std::uint32_t width, std::uint32_t height,
                           const ResampleOptions& options) {
  auto base = TRY(make_plan(src.width, src.height, width, height, options));
  RgbaImage out = RgbaImage::uninitialised(width, height);
  const std::size_t n = thread_count(*base, options.threads);
  std::uint8_t* const pixels = out.pixels.data();
  std::atomic<bool> cancelled{false};
  auto run = [&base, &src, pixels, &cancelled](std::uint32_t y0, std::uint32_t y1) {
    RowResampler::Plan band = *base;  // shares the axes, owns its ring
    band.out = pixels;
    band.init(y0, y1);
    for (std::uint32_t r = band.rows_lo(); r < band.rows_hi(); ++r) {
      if (r % 16 == 0 && cancel_requested()) return cancelled.store(true);
      band.feed(src.pixels.data() + static_cast<std::size_t>(r) * src.stride(), r);
    }
  };
  // One band per thread, as even as rows allow: every band filters the source rows its taps reach,
  // so fewer bands repeat less work.
  parallel_for(n, n, [&](std::size_t i) {
    run(static_cast<std::uint32_t>(std::uint64_t(height) * i / n),
        static_cast<std::uint32_t>(std::uint64_t(height) * (i + 1) / n));
  });
  if (cancelled) return fail(kCancelledText);
  return out;
}

Result<RowResampler> RowResampler::make(std::uint32_t src_w, std::uint32_t src_h, std::uint32_t width,
                                        std::uint32_t height, const ResampleOptions& options) {
  auto plan = TRY(make_plan(src_w, src_h, width, height, options));
  plan->owned = RgbaImage::uninitialised(width, height);
  plan->out = plan->owned.pixels.data();
  plan->init(0, height);
  return RowResampler(std::move(plan));
}

RowResampler::RowResampler(std::unique_ptr<Plan> plan) : plan_(std::move(plan)) {}
RowResampler::RowResampler(RowResampler&&) noexcept = default;
RowResampler& RowResampler::operator=(RowResampler&&) noexcept = default;
RowResampler::~RowResampler() = default;

std::uint32_t RowResampler::next_row() const { return plan_->src_row; }

void RowResampler::push_rows(const std::uint8_t* rows, std::size_t stride, std::uint32_t count) {
  for (std::uint32_t i = 0; i < count && plan_->src_row < plan_->src_h; ++i, ++plan_->src_row)
    plan_->feed(rows + i * stride, plan_->src_row);
}

bool RowResampler::done() const { return plan_->out_row >= plan_->y1; }

RgbaImage RowResampler::take() { return std::move(plan_->owned); }

}  // namespace velmora::imaging
