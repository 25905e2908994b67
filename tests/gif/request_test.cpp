/*
 * Checks how JSON requests become GIF parameter structs, and how results are written back. The
 * reader fills in defaults, accepts objects as well as positional arrays, and refuses wrong types,
 * values too large for their field and missing required keys. It does not bound values to useful
 * ranges; planning and rendering do that later. Errors are mostly matched by a telling piece of
 * their text, while written results are compared whole.
 */
#include "gif/request.h"

#include <gtest/gtest.h>

namespace velmora::gif {
namespace {

// The parse result is used unchecked, so the text must be valid JSON; only the reading step may
// fail.
Result<GifEditParams> params(const char* text) { return deserialize_edit_params(*json::parse(text)); }

TEST(GifEditParamsReader, EmptyObjectGivesTheDefaults) {
  const auto p = params("{}");
  ASSERT_TRUE(p) << p.error();
  EXPECT_FALSE(p->crop);
  EXPECT_EQ(p->rotate_deg, 0);
  EXPECT_FALSE(p->flip_h || p->flip_v || p->reverse);
  EXPECT_TRUE(std::holds_alternative<ResizeNone>(p->resize));
  EXPECT_EQ(p->trim_start, 0u);
  // As an inclusive index, 0 means that a request without trimEnd keeps just the first frame, not
  // the whole clip.
  EXPECT_EQ(p->trim_end, 0u);
  EXPECT_EQ(p->playback_order, GifPlaybackOrder::Forward);
  EXPECT_EQ(p->speed, 1.0);
  EXPECT_EQ(p->frame_skip, 1);
  EXPECT_FALSE(p->max_fps || p->colors || p->target_bytes);
  EXPECT_TRUE(std::holds_alternative<LoopKeep>(p->loop_mode));
  EXPECT_EQ(p->lossy, 0);
  EXPECT_EQ(p->optimize_level, 3);
}

TEST(GifEditParamsReader, StoresWhatItReadsUnclamped) {
  // Null is the same as absent for the optional fields, the unknown key is ignored, and "pingpong"
  // is accepted beside "pingPong". Out-of-range numbers stay as given: a skip of 9 only becomes 4
  // when frames are planned, and lossy 500 becomes 200 in the pass.
  const auto p = params(R"({"speed": 10, "frameSkip": 9, "lossy": 500, "maxFps": null, "colors": null,
                            "targetBytes": null, "crop": null, "playbackOrder": "pingpong", "speling": 1,
                            "resize": {"mode": "maxEdge", "maxEdge": 640},
                            "loopMode": {"kind": "count", "times": 0}})");
  ASSERT_TRUE(p) << p.error();
  EXPECT_EQ(p->speed, 10.0);
  EXPECT_EQ(p->frame_skip, 9);
  EXPECT_EQ(p->lossy, 500);
  EXPECT_FALSE(p->max_fps || p->colors || p->target_bytes || p->crop);
  EXPECT_EQ(p->playback_order, GifPlaybackOrder::PingPong);
  EXPECT_EQ(std::get<ResizeMaxEdge>(p->resize).max_edge, 640u);
  EXPECT_EQ(std::get<LoopCount>(p->loop_mode).times, 0);

  // Keys that do not belong to the chosen mode or kind are ignored, not refused.
  const auto none = params(R"({"resize": {"mode": "none", "width": 5}, "loopMode": {"kind": "forever", "times": 3}})");
  ASSERT_TRUE(none) << none.error();
  EXPECT_TRUE(std::holds_alternative<ResizeNone>(none->resize));
  EXPECT_TRUE(std::holds_alternative<LoopForever>(none->loop_mode));
}

TEST(GifEditParamsReader, RefusesWhatDoesNotFit) {
  struct Case {
    const char* json;
    // Number errors name the type that the value did not fit: 300 is over the 255 of a u8, and
    // 70000 over the 65535 of a u16. A null frameSkip fails as well, because that field has a
    // default but is not optional. Names are case-sensitive, so "PingPong" is refused.
    const char* part;  // a piece of the error text
  } cases[] = {
      {R"({"speed": "fast"})", "f64"},
      {R"({"frameSkip": null})", "u8"},
      {R"({"frameSkip": 300})", "u8"},
      {R"({"lossy": 70000})", "u16"},
      {R"({"lossy": 1.5})", "u16"},
      {R"({"trimStart": -1})", "u64"},
      {R"({"playbackOrder": "PingPong"})", "`forward`, `reverse`, `pingPong`, `pingpong`"},
      {R"({"resize": {"mode": "width"}})", "missing field `width`"},
      {R"({"resize": {"width": 5}})", "missing field `mode`"},
      {R"({"resize": {"mode": "double"}})", "unknown variant"},
      {R"({"loopMode": {"kind": "count", "times": 70000}})", "u16"},
      {R"({"loopMode": {}})", "missing field `kind`"},
      {R"({"crop": {"x": 1, "y": 2, "width": 3}})", "missing field `height`"},
      {R"({"crop": [1, 2, 3]})", "struct GifCropRect"},
  };
  for (const auto& c : cases) {
    const auto p = params(c.json);
    ASSERT_FALSE(p) << c.json;
    // Matching a piece leaves the rest of the message free to change.
    EXPECT_NE(p.error().find(c.part), std::string::npos) << c.json << ": " << p.error();
  }
}

TEST(GifEditParamsReader, ArrayForms) {
  // Array elements are matched by position, and the nested crop is too. A resize array begins with
  // its mode and continues with that mode's values. The list may stop early, as the fields after
  // the playback order take their defaults.
  const auto p = params(R"([[0, 0, 10, 20], 90, true, false, ["exact", 30, 40], 1, 5, false, "reverse"])");
  ASSERT_TRUE(p) << p.error();
  EXPECT_EQ(p->crop->height, 20u);
  EXPECT_EQ(p->rotate_deg, 90);
  EXPECT_EQ(std::get<ResizeExact>(p->resize).height, 40u);
  EXPECT_EQ(p->trim_end, 5u);
  EXPECT_EQ(p->playback_order, GifPlaybackOrder::Reverse);
}

TEST(GifRequestReaders, RequiredKeysAndDefaults) {
  const auto split = json::read<GifSplitFramesRequest>(
      *json::parse(R"({"input": "a.gif", "outputDir": "out", "prefix": "", "format": "jpg", "params": {}})"));
  ASSERT_TRUE(split) << split.error();
  // Quality and inputs may be left out and become 90 and an empty list. The empty prefix is
  // accepted because the key is present.
  EXPECT_EQ(split->quality, 90);
  EXPECT_EQ(split->format, GifSplitFormat::Jpg);
  EXPECT_TRUE(split->inputs.empty());

  const auto no_prefix =
      json::read<GifSplitFramesRequest>(*json::parse(R"({"input": "a.gif", "outputDir": "o", "format": "png", "params": {}})"));
  // Unlike the empty prefix above, an absent one is an error.
  ASSERT_FALSE(no_prefix);
  EXPECT_EQ(no_prefix.error(), "missing field `prefix`");
  const auto jpeg = json::read<GifSplitFramesRequest>(
      *json::parse(R"({"input": "a", "outputDir": "o", "prefix": "p", "format": "jpeg", "params": {}})"));
  // Only the spelling "jpg" is known; there is no alias as there is for ping-pong.
  EXPECT_FALSE(jpeg);

  const auto first_missing = json::read<GifExportRequest>(*json::parse(R"({"params": {}})"));
  ASSERT_FALSE(first_missing);
  // Both input and output are missing; the error names the first one in field order.
  EXPECT_EQ(first_missing.error(), "missing field `input`");
  const auto null_inputs =
      json::read<GifExportRequest>(*json::parse(R"({"input": "a", "inputs": null, "output": "b", "params": {}})"));
  // The list may be absent but not null, unlike the optional edit parameters.
  EXPECT_FALSE(null_inputs);
  // Leaving out the end of an array works only where the remaining fields have defaults, and
  // output and params have none.
  const auto short_array = json::read<GifExportRequest>(*json::parse(R"(["a.gif", []])"));
  ASSERT_FALSE(short_array);
  EXPECT_NE(short_array.error().find("struct GifExportRequest"), std::string::npos) << short_array.error();
}

TEST(GifResults, KeysInOrder) {
  GifRenderResult r;
  // Everything else stays at its default, which shows that zeros and empty strings are written and
  // not left out.
  r.effective_colors = 64;
  r.warnings = {"w"};
  EXPECT_EQ(json::write(r).dump(),
            R"({"input":"","output":"","bytesIn":0,"bytesOut":0,"width":0,"height":0,"frameCount":0,"durationMs":0,)"
            R"("effectiveLossy":0,"effectiveColors":64,"droppedForMinDelay":0,"elapsedMs":0,"warnings":["w"]})");
  EXPECT_EQ(json::write(GifSplitResult{}).dump(),
            R"({"outputDir":"","frameCount":0,"totalBytes":0,"firstFile":"","elapsedMs":0})");
}

}  // namespace
}  // namespace velmora::gif
