// Reading the cutout's requests by the system's rules, and the canonical text its caches key on.
#include "cutout/request.h"

#include <gtest/gtest.h>

namespace velmora::cutout {
namespace {

// Reads JSON text into the cutout's request records, then checks defaults, error texts, written
// forms and cache keys. A text passes through json::parse and then json::read for one record type.
// The parse result is dereferenced unchecked, so a text here has to be well-formed JSON, and what
// gets refused is refused by the record's own rules. Written forms are compared as exact strings,
// so key order and the spelling of numbers count.
template <class T>
Result<T> read_text(const std::string& text) {
  return json::read<T>(*json::parse(text));
}

TEST(CutoutRecords, AcceptedAndRefusedForms) {
  // Each row carries its own reader, so one table covers several record types.
  struct Case {
    const char* what;
    bool ok;
    std::string (*read)(const std::string&);
    const char* text;
  };
  // The unary plus turns the captureless lambda into a plain function pointer, the type of
  // Case::read. An empty string stands for success.
  auto hover = +[](const std::string& t) {
    auto r = read_text<CutoutHoverRequest>(t);
    return r ? std::string() : r.error();
  };
  auto predict = +[](const std::string& t) {
    auto r = read_text<CutoutPredictRequest>(t);
    return r ? std::string() : r.error();
  };
  auto refine = +[](const std::string& t) {
    auto r = read_text<CutoutRefineRequest>(t);
    return r ? std::string() : r.error();
  };
  auto exp = +[](const std::string& t) {
    auto r = read_text<CutoutExportRequest>(t);
    return r ? std::string() : r.error();
  };
  // Some rows sit on both sides of a limit: 4294967295 is the largest unsigned 32-bit value and is
  // read, one more is refused. Integer fields refuse a number written with a fraction even when it
  // is whole, as label 1.0 and width 10.0 show.
  const Case cases[] = {
      {"array form", true, hover, R"(["s", 10, 20.5])"},
      {"unknown key", true, hover, R"({"sessionId":"s","x":1,"y":2,"label":9})"},
      {"label fraction", false, predict,
       R"({"sessionId":"s","regions":[{"id":"r","points":[{"x":1,"y":1,"label":1.0}]}]})"},
      {"label -1", true, predict, R"({"sessionId":"s","regions":[{"id":"r","points":[[1,1,-1]]}]})"},
      {"points null", false, predict, R"({"sessionId":"s","regions":[{"id":"r","points":null}]})"},
      {"maskLevel object", true, predict, R"({"sessionId":"s","regions":[{"id":"r","maskLevel":{"small":null}}]})"},
      {"stroke point of 3", false, predict,
       R"({"sessionId":"s","strokes":[{"mode":"keep","radius":2,"points":[[1,2,3]]}]})"},
      {"stroke point of 1", false, predict,
       R"({"sessionId":"s","strokes":[{"mode":"keep","radius":2,"points":[[1]]}]})"},
      {"stroke no points", true, predict, R"({"sessionId":"s","strokes":[{"mode":"erase","radius":2,"points":[]}]})"},
      {"long side max", true, predict, R"({"sessionId":"s","maskLongSide":4294967295})"},
      {"long side over", false, predict, R"({"sessionId":"s","maskLongSide":4294967296})"},
      {"long side fraction", false, predict, R"({"sessionId":"s","maskLongSide":512.5})"},
      {"viewRect array", true, refine, R"({"sessionId":"s","viewRect":[0,0,10,10]})"},
      {"viewRect fraction", false, refine, R"({"sessionId":"s","viewRect":{"x":0,"y":0,"width":10.0,"height":10}})"},
      {"viewRect negative", false, refine, R"({"sessionId":"s","viewRect":{"x":0,"y":0,"width":-1,"height":10}})"},
      {"edgeWidth case", false, refine, R"({"sessionId":"s","edgeWidth":"Wide"})"},
      {"quality 255", true, exp, R"({"sessionId":"s","format":"png","output":"o","quality":255})"},
      {"quality 256", false, exp, R"({"sessionId":"s","format":"png","output":"o","quality":256})"},
      {"quality null", false, exp, R"({"sessionId":"s","format":"png","output":"o","quality":null})"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.read(c.text).empty(), c.ok) << c.what << ": " << c.read(c.text);
}

TEST(CutoutRecords, DefaultsAndFirstErrors) {
  // Only the session id is given, so the values checked below are defaults.
  const auto refine = read_text<CutoutRefineRequest>(R"({"sessionId":"s"})");
  ASSERT_TRUE(refine);
  EXPECT_TRUE(refine->refine_edges && refine->decontaminate);
  EXPECT_EQ(refine->edge_width, EdgeWidth::Standard);
  EXPECT_FALSE(refine->render_scale || refine->view_rect);
  // A null bbox reads like a missing one, whereas the table above refuses null for points.
  const auto region = read_text<CutoutRegion>(R"({"id":"r","bbox":null})");
  ASSERT_TRUE(region);
  EXPECT_TRUE(region->points.empty() && !region->bbox && region->mask_level == MaskLevel::Auto);
  const auto stroke = read_text<BrushStroke>(R"({"mode":"keep","radius":3,"points":[[1,2]]})");
  ASSERT_TRUE(stroke);
  EXPECT_EQ(stroke->hardness, 0.8f);
  // Two keys are missing here and the error names format; once format is given, it names output.
  EXPECT_EQ(read_text<CutoutExportRequest>(R"({"sessionId":"s"})").error(), "missing field `format`");
  EXPECT_EQ(read_text<CutoutExportRequest>(R"({"sessionId":"s","format":"png"})").error(), "missing field `output`");
  // Keys are visited in ascending order: "invert" fails before "regions", and before a missing key.
  const auto bad = read_text<CutoutPredictRequest>(R"({"regions":5,"invert":"x"})");
  // The text breaks three rules: regions is a number, invert is a string and sessionId is absent.
  // The word "boolean" shows that invert was reported.
  EXPECT_NE(bad.error().find("boolean"), std::string::npos) << bad.error();
  // For a repeated key the last value wins.
  const auto twice = read_text<CutoutPredictRequest>(R"({"sessionId":"s","invert":true,"invert":false})");
  ASSERT_TRUE(twice);
  EXPECT_FALSE(twice->invert);
}

TEST(CutoutRecords, CanonicalWritersAndKeys) {
  CutoutRegion region{"r", {{1.5f, 2.0f, 1}}, std::nullopt, MaskLevel::Small};
  // An absent box is written as null, and whole floats keep their ".0".
  EXPECT_EQ(json::write(region).dump(),
            R"({"id":"r","points":[{"x":1.5,"y":2.0,"label":1}],"bbox":null,"maskLevel":"small"})");
  const BrushStroke stroke{BrushMode::Erase, 4.0f, 0.8f, {{3.25f, 0.1f}}};
  // Neither 0.8f nor 0.1f is an exact decimal, yet the short form is written. Stroke points become
  // pairs, while region points become objects.
  EXPECT_EQ(json::write(stroke).dump(), R"({"mode":"erase","radius":4.0,"hardness":0.8,"points":[[3.25,0.1]]})");
  // Two requests that read the same write the same key, whatever form they came in.
  const auto a = read_text<CutoutPredictRequest>(R"({"sessionId":"s","regions":[{"id":"r","points":[[1,2,1]]}]})");
  // This form differs from the first in four ways: arrays for the request, reversed keys, 2.0 for
  // 2, and the default mask level spelled out.
  const auto b =
      read_text<CutoutPredictRequest>(R"(["s",[{"maskLevel":"auto","points":[{"label":1,"y":2.0,"x":1}],"id":"r"}]])");
  ASSERT_TRUE(a && b);
  EXPECT_EQ(selection_key({a->regions, false, a->strokes, true, EdgeWidth::Standard}),
            selection_key({b->regions, false, b->strokes, true, EdgeWidth::Standard}));
  // Prompt keys: one decimal from the float's exact value; the box first.
  CutoutRegion near{"x", {{10.04f, 10.02f, 1}}, CutoutBox{4.0f, 3.0f, 1.0f, 2.0f}, MaskLevel::Auto};
  // 10.04 and 10.02 both become 10.0, so points this close can share a key. The box values stay in
  // the order given, 4 before 1.
  EXPECT_EQ(region_prompt_key(near), "B:4.0,3.0,1.0,2.0;P:10.0,10.0,1;");
}

TEST(CutoutRecords, ResultsWriteTheirKeysInOrder) {
  CutoutLoadResult load{"cutout-1", "/a.png", 2, 3, imaging::SourceFormat::Png, 10, 5, "CPU", {}};
  EXPECT_EQ(json::write(load).dump(),
            R"({"sessionId":"cutout-1","path":"/a.png","width":2,"height":3,"sourceFormat":"png","bytesIn":10,)"
            R"("encodeMs":5,"provider":"CPU","warnings":[]})");
  load.warnings = {{CutoutWarningCode::BitDepth, std::nullopt}};
  // The warning's empty optional is left out, unlike the empty mask URL below, which is written as
  // null.
  EXPECT_EQ(json::write(load)["warnings"].dump(), R"([{"code":"bitDepth"}])");
  EXPECT_EQ(json::write(CutoutMaskResult{}).dump(), R"({"maskDataUrl":null,"hasSelection":false,"elapsedMs":0})");
}

}  // namespace
}  // namespace velmora::cutout
