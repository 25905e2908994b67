// Automatic crop framing against the case table the interface's planner is tested with too
// (ui/tests/autocrop.test.ts reads tests/fixtures/autocrop/framing.json).
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include <nlohmann/json.hpp>

#include "subject/autocrop.h"

namespace velmora::subject {
namespace {

using nlohmann::json;

// Replays a JSON table of framing cases through compute_auto_crop and compares each resulting plan
// with the recorded one. The table is loaded once, then each entry's settings, optional custom
// rectangle and optional detection are turned into the planner's argument types. The helpers keep
// no state between cases, so a case depends only on its own entry.
json framing_table() {
  const char* source = std::getenv("VELMORA_SOURCE_DIR");
  std::ifstream in(std::string(source ? source : ".") + "/tests/fixtures/autocrop/framing.json");
  // A file that cannot be opened reads as empty input, so parse throws here. A table without
  // "cases" yields null instead, which the test's emptiness check catches.
  return json::parse(in)["cases"];
}

// Expects four numbers in the order x, y, width, height.
SubjectRect rect_of(const json& r) {
  return {r[0].get<double>(), r[1].get<double>(), r[2].get<double>(), r[3].get<double>()};
}

// The interface's settings (defaults as the table says) as the request's parameters.
AutoCropParams params_of(const json& s, const json& custom) {
  AutoCropParams p;
  if (s.value("strategy", "fitSubject") == "smartCover") p.strategy = AutoCropStrategy::SmartCover;
  const std::string size = s.value("sizeKind", "fixedRatio");
  // The defaults apply only to absent keys: {"sizeKind": "fixedSize", "width": 800} gives 800 ×
  // 1200. Any kind other than the two named ones becomes FitContent.
  if (size == "fixedSize") p.size_spec = FixedSize{s.value("width", 1200u), s.value("height", 1200u)};
  else if (size == "fixedRatio") p.size_spec = FixedRatio{s.value("ratioW", 1.0), s.value("ratioH", 1.0)};
  else p.size_spec = FitContent{};
  p.margin_percent = s.value("marginPercent", 10.0);
  if (s.value("marginUnit", "percent") == "px") p.margin_unit = AutoCropMarginUnit::Px;
  p.margin_px = s.value("marginPx", 40u);
  if (s.value("overflow", "clampInside") == "padCanvas") p.overflow = AutoCropOverflow::PadCanvas;
  p.protect_faces = s.value("protectFaces", true);
  // An absent custom rectangle arrives as null, which is no array, so custom_rect keeps its
  // default.
  if (custom.is_array()) p.custom_rect = rect_of(custom);
  return p;
}

std::optional<SubjectDetection> detection_of(const json& d, std::uint32_t width, std::uint32_t height) {
  // A null detection means no subject was found, which differs from a detection without faces.
  if (d.is_null()) return std::nullopt;
  SubjectDetection found;
  found.width = width, found.height = height;
  found.source = SubjectSource::Birefnet;
  found.subject = rect_of(d["subject"]);
  for (const auto& face : d.value("faces", json::array())) found.faces.push_back(rect_of(face));
  return found;
}

TEST(AutoCropFraming, MatchesTheSharedCaseTable) {
  const json cases = framing_table();
  // Without this, an empty table would pass with nothing compared.
  ASSERT_FALSE(cases.empty());
  for (const auto& c : cases) {
    SCOPED_TRACE(c["name"].get<std::string>());
    const auto width = c["width"].get<std::uint32_t>(), height = c["height"].get<std::uint32_t>();
    const auto& s = c["settings"];
    const auto plan = compute_auto_crop(width, height, detection_of(c["detection"], width, height),
                                        params_of(s, c.value("custom", json())), s.value("withoutEnlargement", false));
    // A failed plan ends the whole test, since the checks below dereference it; later cases then
    // don't run.
    ASSERT_TRUE(plan) << plan.error();
    const auto& want = c["plan"];
    // Doubles are compared exactly, with no tolerance for rounding.
    EXPECT_EQ((std::vector<double>{plan->left, plan->top, plan->width, plan->height}),
              want["box"].get<std::vector<double>>());
    EXPECT_EQ((std::vector<std::uint32_t>{plan->output_width, plan->output_height}),
              want["output"].get<std::vector<std::uint32_t>>());
    EXPECT_EQ(plan->scale, want["scale"].get<double>());
    EXPECT_EQ(plan->not_enlarged, want["notEnlarged"].get<bool>());
    EXPECT_EQ(plan->canvas_padded, want["padded"].get<bool>());
    EXPECT_EQ(plan->margin_clamped, want["marginClamped"].get<bool>());
    EXPECT_EQ(plan->subject_near_edge, want["subjectNearEdge"].get<bool>());
    EXPECT_EQ(plan->fallback_center, want["fallbackCenter"].get<bool>());
  }
}

}  // namespace
}  // namespace velmora::subject
