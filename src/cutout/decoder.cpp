/*
 * Turns point and box prompts into mask logits on a 256 × 256 grid. run_sam_decoder feeds one
 * region's prompts and the session's embeddings to the model and ranks the candidate masks it
 * returns; a mask level then picks one of them. union_region_logits does this for all active
 * regions, reusing results cached in the session, and merges the picks cell by cell. A logit above
 * 0 means selected throughout, and prompt coordinates are in source pixels.
 */
#include "cutout/decoder.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

namespace velmora::cutout {
namespace {

float clamp_frame(float v) { return std::clamp(v, 0.0f, 1024.0f); }

// Scales each axis separately and limits the result to the grid: in a 512-wide image x = 511 falls
// in column 255, and x = 600 does too.
std::size_t cell_of(float x, float y, std::uint32_t width, std::uint32_t height) {
  const float fx = 256.0f / static_cast<float>(std::max<std::uint32_t>(width, 1));
  const float fy = 256.0f / static_cast<float>(std::max<std::uint32_t>(height, 1));
  const auto col = static_cast<std::size_t>(std::clamp(std::floor(x * fx), 0.0f, 255.0f));
  const auto row = static_cast<std::size_t>(std::clamp(std::floor(y * fy), 0.0f, 255.0f));
  return row * kGrid + col;
}

// Index of the highest value; NaN never wins over a number; candidate 0 when none is a number.
std::size_t argmax(std::span<const float> values) {
  std::size_t best = 0;
  bool found = false;
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (std::isnan(values[i])) continue;
    if (!found || values[i] > values[best]) best = i, found = true;
  }
  return best;
}

}  // namespace

// A region with neither points nor a box is dropped, as run_sam_decoder would reject it. The
// pointers refer into the caller's vector, which must outlive them.
std::vector<const CutoutRegion*> active_regions(const std::vector<CutoutRegion>& regions) {
  std::vector<const CutoutRegion*> out;
  for (const auto& r : regions)
    if (!r.points.empty() || r.bbox) out.push_back(&r);
  return out;
}

// Smallest selection first. Sorting pairs of cell count and index settles equal areas by the lower
// index, so the order is repeatable.
std::vector<std::size_t> area_order(std::span<const float> masks, std::size_t count) {
  std::vector<std::pair<std::size_t, std::size_t>> pairs;
  for (std::size_t i = 0; i < count; ++i) {
    const auto m = masks.subspan(i * kGridCells, kGridCells);
    pairs.emplace_back(static_cast<std::size_t>(std::count_if(m.begin(), m.end(), [](float v) { return v > 0; })), i);
  }
  std::sort(pairs.begin(), pairs.end());
  std::vector<std::size_t> out;
  for (const auto& p : pairs) out.push_back(p.second);
  return out;
}

// Reads no further than the last dimension, the values held or the count asked for; candidates
// left without a score get 0.
std::vector<float> candidate_scores(std::span<const float> values, std::span<const std::int64_t> shape,
                                    std::size_t count) {
  const auto last = shape.empty() ? std::size_t{0} : static_cast<std::size_t>(std::max<std::int64_t>(shape.back(), 0));
  std::vector<float> out(count, 0.0f);
  for (std::size_t i = 0; i < count && i < last && i < values.size(); ++i) out[i] = values[i];
  return out;
}

// A NaN logit fails the comparison and becomes 0, not selected.
std::vector<std::uint8_t> binary_mask_from_logits(std::span<const float> logits) {
  std::vector<std::uint8_t> out(logits.size());
  std::transform(logits.begin(), logits.end(), out.begin(), [](float v) { return v > 0.0f ? 255 : 0; });
  return out;
}

std::vector<std::uint8_t> binary_mask_from_alpha(std::span<const std::uint8_t> alpha) {
  std::vector<std::uint8_t> out(alpha.size());
  std::transform(alpha.begin(), alpha.end(), out.begin(), [](std::uint8_t v) { return v >= 128 ? 255 : 0; });
  return out;
}

SamDecodedCandidates rank_mask_candidates(std::vector<float> masks, std::span<const float> scores, std::uint32_t width,
                                          std::uint32_t height, std::span<const CutoutPoint> points) {
  SamDecodedCandidates out;
  const std::size_t k = masks.size() / kGridCells;
  // The areas must be taken here, while masks still holds its data; it is moved into the result at
  // the end.
  out.area_order = area_order(masks, k);
  std::vector<float> ranked(scores.begin(), scores.begin() + std::min(scores.size(), k));
  ranked.resize(k, 0.0f);
  // With two or more points, a candidate loses up to 0.25 for contradicting them. One violation in
  // four points costs 0.0625, so a score of 0.90 drops to 0.8375 and loses to a clean 0.85.
  if (points.size() >= 2) {
    const float n = static_cast<float>(points.size());
    for (std::size_t i = 0; i < k; ++i) {
      std::size_t violations = 0;
      for (const auto& p : points) {
        const float v = masks[i * kGridCells + cell_of(p.x, p.y, width, height)];
        if (std::isnan(v)) continue;
        // A nonzero label wants its cell selected and a zero label wants it unselected; a logit of
        // exactly 0 counts as unselected.
        if (p.label != 0 ? v <= 0.0f : v > 0.0f) ++violations;
      }
      ranked[i] = ranked[i] - 0.25f * (static_cast<float>(violations) / n);
    }
  }
  out.best = argmax(ranked);
  out.masks = std::move(masks);
  return out;
}

std::size_t choose_candidate(const SamDecodedCandidates& decoded, MaskLevel level) {
  const auto& order = decoded.area_order;
  if (order.empty()) return decoded.best;
  switch (level) {
    case MaskLevel::Auto: return decoded.best;
    case MaskLevel::Small: return order.front();
    // With three candidates this is the middle one; with two it is the larger, the same as Large.
    case MaskLevel::Medium: return order[order.size() / 2];
    case MaskLevel::Large: return order.back();
  }
  return decoded.best;
}

// Returns a view into decoded.masks, so decoded must outlive it and hold at least one candidate.
std::span<const float> chosen_logits(const SamDecodedCandidates& decoded, MaskLevel level) {
  return std::span<const float>(decoded.masks).subspan(choose_candidate(decoded, level) * kGridCells, kGridCells);
}

Result<SamDecodedCandidates> run_sam_decoder(models::InferenceSession& session, const SamEmbeddings& embeddings,
                                             std::uint32_t width, std::uint32_t height,
                                             std::span<const CutoutPoint> points, const std::optional<CutoutBox>& box) {
  if (points.empty() && !box) return fail("region has neither points nor bounding box");
  // The model's frame is 1024 × 1024 and each axis is stretched to it on its own: in a 2048 × 1024
  // image the point (1024, 512) becomes (512, 512).
  const float sx = 1024.0f / static_cast<float>(std::max<std::uint32_t>(width, 1));
  const float sy = 1024.0f / static_cast<float>(std::max<std::uint32_t>(height, 1));
  const auto n = static_cast<std::int64_t>(points.size());
  std::vector<float> coords;
  std::vector<std::int64_t> labels;
  for (const auto& p : points) {
    coords.push_back(clamp_frame(p.x * sx));
    coords.push_back(clamp_frame(p.y * sy));
    labels.push_back(p.label != 0 ? 1 : 0);
  }
  std::vector<float> boxes;
  if (box) {
    // Taking min and max lets the box be given from any pair of opposite corners.
    boxes = {clamp_frame(std::min(box->x1, box->x2) * sx), clamp_frame(std::min(box->y1, box->y2) * sy),
             clamp_frame(std::max(box->x1, box->x2) * sx), clamp_frame(std::max(box->y1, box->y2) * sy)};
  }
  const std::array<std::int64_t, 4> points_shape = {1, 1, n, 2};
  const std::array<std::int64_t, 3> labels_shape = {1, 1, n};
  // Without a box the tensor is still passed, with zero boxes, because the run names all six
  // inputs.
  const std::array<std::int64_t, 3> boxes_shape = {1, box ? 1 : 0, 4};
  auto t_points = models::float_tensor(coords, points_shape);
  if (!t_points) return fail("failed creating input_points tensor: {}", t_points.error());
  auto t_labels = models::int64_tensor(labels, labels_shape);
  if (!t_labels) return fail("failed creating input_labels tensor: {}", t_labels.error());
  auto t_boxes = models::float_tensor(boxes, boxes_shape);
  if (!t_boxes) return fail("failed creating input_boxes tensor: {}", t_boxes.error());
  // The decoder gets copies: the stored embeddings are shared by every decode of the session.
  std::array<std::vector<float>, 3> copies;
  std::vector<Ort::Value> t_emb;
  for (std::size_t i = 0; i < 3; ++i) {
    copies[i] = embeddings[i].values;
    auto t = models::float_tensor(copies[i], embeddings[i].shape);
    if (!t) return fail("failed creating image_embeddings.{} tensor: {}", i, t.error());
    t_emb.push_back(std::move(*t));
  }
  const models::NamedInput inputs[] = {{"input_points", &*t_points},      {"input_labels", &*t_labels},
                                       {"input_boxes", &*t_boxes},        {"image_embeddings.0", &t_emb[0]},
                                       {"image_embeddings.1", &t_emb[1]}, {"image_embeddings.2", &t_emb[2]}};
  auto outputs = session.run(inputs);
  if (!outputs) return fail("SAM decoder inference failed: {}", outputs.error());
  if (outputs->size() < 2) return fail("SAM decoder gave {} outputs (expected at least 2)", outputs->size());
  auto scores = outputs->floats(0);
  if (!scores) return fail("failed extracting iou_scores: {}", scores.error());
  auto masks = outputs->floats(1);
  if (!masks) return fail("failed extracting pred_masks: {}", masks.error());
  const auto& dims = masks->shape;
  const auto shape_text = models::format_shape(dims);
  if (dims.size() != 5) return fail("unexpected pred_masks shape {} (expected 5D)", shape_text);
  // The ranking code indexes by kGridCells, so any other mask size must be refused before it gets
  // there.
  if (dims[3] != 256 || dims[4] != 256 || dims[2] < 1) return fail("unexpected pred_masks dimensions {}", shape_text);
  const auto k = static_cast<std::size_t>(dims[2]);
  // A shape that promises more values than the output holds is refused before reading.
  if (masks->values.size() < k * kGridCells)
    return fail("pred_masks holds {} values, fewer than its shape {} promises", masks->values.size(), shape_text);
  auto score_list = candidate_scores(scores->values, scores->shape, k);
  std::vector<float> owned(masks->values.begin(), masks->values.begin() + k * kGridCells);
  return rank_mask_candidates(std::move(owned), score_list, width, height, points);
}

// Works in steps: gather cached results, decode the rest, store them, then merge. One failed
// region fails the whole union, and then none of the new results is cached. With no active region
// the size is set and logits stays empty.
Result<RegionUnion> union_region_logits(CutoutManager& manager, const std::filesystem::path& decoder_model,
                                        const std::string& session_id, const std::vector<CutoutRegion>& regions) {
  const auto active = active_regions(regions);
  struct Queued {
    const CutoutRegion* region;
    std::string key;
  };
  std::vector<Queued> queued;
  std::vector<std::vector<float>> kept;
  RegionUnion out;
  std::shared_ptr<const SamEmbeddings> embeddings;
  TRY(manager.with_session(session_id, [&](ImageSessionState& s) -> Status {
    out.width = s.source->width, out.height = s.source->height;
    if (active.empty()) return {};
    for (const auto* r : active) {
      auto key = region_prompt_key(*r);
      if (auto* hit = s.decoded.find(key)) {
        // The cache entry holds all candidates, and the level is applied only after the lookup.
        // The logits are copied so the merge does not depend on the entry afterwards.
        const auto logits = chosen_logits(**hit, r->mask_level);
        kept.emplace_back(logits.begin(), logits.end());
      } else {
        queued.push_back({r, std::move(key)});
      }
    }
    // Sharing ownership keeps the embeddings alive for the decoding below, which runs after this
    // callback has returned.
    embeddings = s.embeddings;
    return {};
  }));
  if (active.empty()) return out;
  std::vector<std::shared_ptr<const SamDecodedCandidates>> decoded;
  if (!queued.empty()) {
    TRY(manager.decoder().use(decoder_model, [&](models::InferenceSession& session, const std::string&) -> Status {
      for (const auto& q : queued) {
        auto d = TRY(run_sam_decoder(session, *embeddings, out.width, out.height, q.region->points, q.region->bbox));
        decoded.push_back(std::make_shared<const SamDecodedCandidates>(std::move(d)));
      }
      return {};
    }));
    // Only the cache update depends on the session; the merge below reads the local results.
    manager.if_still_open(session_id, [&](ImageSessionState& s) {
      for (std::size_t i = 0; i < queued.size(); ++i) s.decoded.put(queued[i].key, decoded[i]);
    });
    for (std::size_t i = 0; i < queued.size(); ++i) {
      const auto logits = chosen_logits(*decoded[i], queued[i].region->mask_level);
      kept.emplace_back(logits.begin(), logits.end());
    }
  }
  // Starting at minus infinity lets negative logits survive the maximum. A cell ends up selected
  // if any region selects it, and a NaN is ignored because it never compares greater.
  std::vector<float> uni(kGridCells, -std::numeric_limits<float>::infinity());
  for (const auto& k : kept)
    for (std::size_t i = 0; i < kGridCells; ++i) uni[i] = std::max(uni[i], k[i]);
  out.logits = std::move(uni);
  return out;
}

// Shorter side of the selection's bounding box in source pixels. Columns 10 to 19 in a 1024-wide
// image span 10 cells of 4 pixels, so 40. Nothing is returned for an incomplete grid or an empty
// selection.
std::optional<float> selection_min_extent(std::uint32_t width, std::uint32_t height, std::span<const float> logits) {
  if (logits.size() < kGridCells) return std::nullopt;
  std::size_t c0 = kGrid, c1 = 0, r0 = kGrid, r1 = 0;
  bool any = false;
  for (std::size_t r = 0; r < kGrid; ++r)
    for (std::size_t c = 0; c < kGrid; ++c)
      if (logits[r * kGrid + c] > 0) {
        any = true;
        c0 = std::min(c0, c), c1 = std::max(c1, c), r0 = std::min(r0, r), r1 = std::max(r1, r);
      }
  if (!any) return std::nullopt;
  const float w =
      static_cast<float>(c1 - c0 + 1) * static_cast<float>(std::max<std::uint32_t>(width, 1)) * (1.0f / 256);
  const float h =
      static_cast<float>(r1 - r0 + 1) * static_cast<float>(std::max<std::uint32_t>(height, 1)) * (1.0f / 256);
  return std::min(w, h);
}

}  // namespace velmora::cutout
