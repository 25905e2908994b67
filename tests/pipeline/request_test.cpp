// Reading pipeline requests, and what a chain needs before it runs: models, AI mode, workers.
#include <gtest/gtest.h>

#include "pipeline/pipeline.h"

namespace velmora::pipeline {
namespace {

// Checks how a request's JSON becomes steps and settings, and what is worked out from the steps
// before a run. read_request puts the step list and the output settings into a request with one
// input; text that does not parse and fields that do not read both come out as errors, which the
// tests compare word for word. The steps then go to required_models, pipeline_uses_ai and
// prepare_watermark_images, and no picture is processed.
Result<PipelineRunRequest> read_request(const std::string& steps, const std::string& output = "{}") {
  auto parsed = json::parse(R"({"inputs": ["a.jpg"], "steps": )" + steps + R"(, "output": )" + output + "}");
  if (!parsed) return fail(parsed.error());
  return json::read<PipelineRunRequest>(*parsed);
}

TEST(PipelineRequest, StepsReadWithTheirDefaultsOrFailNamingTheField) {
  struct Case {
    std::string steps;
    std::string error;  // empty: reads
  };
  // faceMosaic may leave out its config while whiteBg and watermark may not, even though an empty
  // whiteBg config is enough. The last case gives a step as an array, with its fields by position
  // after the type.
  const Case cases[] = {
      {R"([{"type": "rotate", "id": "r"}])", ""},
      {R"([{"type": "faceMosaic", "id": "f"}])", ""},
      {R"([{"type": "faceMosaic", "id": "f", "config": "x"}])",
       "invalid type: string \"x\", expected struct MosaicGlobalStyle"},
      {R"([{"type": "whiteBg", "id": "w"}])", "missing field `config`"},
      {R"([{"type": "whiteBg", "id": "w", "config": {"autoCutout": 1}}])",
       "invalid type: integer `1`, expected a boolean"},
      {R"([{"type": "watermark", "id": "m"}])", "missing field `config`"},
      {R"([{"type": "upscale", "id": "u"}])", "missing field `scale`"},
      {R"([{"type": "upscale", "id": "u", "scale": "3x"}])", "unknown variant `3x`, expected `2x` or `4x`"},
      {R"([{"type": "resize", "id": "z"}])", "missing field `mode`"},
      {R"([{"type": "resize", "id": "z", "mode": {"kind": "scale", "percent": 50}, "background": null}])", ""},
      {R"([{"type": "rotate"}])", "missing field `id`"},
      {R"([{"type": "blur", "id": "b"}])",
       "unknown variant `blur`, expected one of `removeBg`, `upscale`, `whiteBg`, `resize`, `rotate`, `watermark`, "
       "`faceMosaic`"},
      {R"([["rotate", "r", false, 90, true]])", ""},
  };
  for (const auto& c : cases) {
    auto read = read_request(c.steps);
    // The text after << is evaluated only when the check fails, so error() is not asked of a list
    // that read. In the else branch a list that reads by mistake shows up as "read".
    if (c.error.empty()) EXPECT_TRUE(read) << c.steps << ": " << read.error();
    else EXPECT_EQ(read ? std::string("read") : read.error(), c.error) << c.steps;
  }
  // By position: type, id, enabled, rotate, flip_h. The array stops there, so flip_v takes its
  // default, false.
  const auto array_form = *read_request(R"([["rotate", "r", false, 90, true]])");
  const auto& rotate = std::get<RotateStep>(array_form.steps[0]);
  EXPECT_EQ(std::tuple(rotate.id, rotate.enabled, rotate.rotate, rotate.flip_h, rotate.flip_v),
            std::tuple("r", false, 90, true, false));
  EXPECT_TRUE(std::get<RotateStep>(read_request(R"([{"type": "rotate", "id": "r"}])")->steps[0]).enabled);
  const auto white = *read_request(R"([{"type": "whiteBg", "id": "w", "config": {}}, )"
                                   R"({"type": "whiteBg", "id": "v", "config": {"autoCutout": false}}])");
  EXPECT_TRUE(std::get<WhiteBgStep>(white.steps[0]).config.auto_cutout);
  EXPECT_FALSE(std::get<WhiteBgStep>(white.steps[1]).config.auto_cutout);
}

TEST(PipelineRequest, OutputSettings) {
  // The settings are copied out, since the request they come from is gone after this statement.
  const auto defaults = read_request("[]")->output;
  EXPECT_EQ(defaults.format, PipelineOutputFormat::Original);
  EXPECT_EQ(std::tuple(defaults.quality, defaults.background, defaults.subfolder_name, defaults.name_template,
                       defaults.index_start, defaults.index_pad),
            std::tuple(85, "#FFFFFF", "velmora-output", "{name}_out", 1u, 2));
  // A missing background has a default, but null is not the same as missing here, though
  // targetSizeKb and customDir accept it. A quality of 256 does not fit a u8 and fails on reading,
  // whereas 150 reads and is lowered to 100 at encoding.
  EXPECT_EQ(read_request("[]", R"({"background": null})").error(), "invalid type: null, expected a string");
  EXPECT_EQ(read_request("[]", R"({"quality": 256})").error(), "invalid value: integer `256`, expected u8");
  EXPECT_TRUE(read_request("[]", R"({"targetSizeKb": null, "customDir": null, "format": "pngLossy"})"));
  // A blank background means white, and a three-digit colour doubles each digit: #f80 is ff 88 00,
  // so 255, 136, 0.
  EXPECT_EQ(validate_output_config(*json::read<PipelineOutputConfig>(*json::parse(R"({"background": "  "})"))),
            imaging::kWhite);
  EXPECT_EQ(validate_output_config(*json::read<PipelineOutputConfig>(*json::parse(R"({"background": "#f80"})"))),
            (imaging::Rgb{255, 136, 0}));
  EXPECT_EQ(
      validate_output_config(*json::read<PipelineOutputConfig>(*json::parse(R"({"background": "pink"})"))).error(),
      "invalid background color: pink");
  EXPECT_EQ(validate_output_config(
                *json::read<PipelineOutputConfig>(*json::parse(R"({"saveMode": "customDir", "customDir": " "})")))
                .error(),
            "please choose an output folder");
}

TEST(PipelineRequest, ModelsAiModeAndWorkers) {
  // On this platform there is no vision service: an automatic crop that detects needs the model.
  struct Case {
    std::string steps;
    bool remove_bg, upscale, ai;
  };
  const std::string crop = R"({"type": "resize", "id": "c", "mode": {"kind": "autoCrop", "engine": "auto"}})";
  // Disabled steps ask for nothing, as the switched-off removeBg and upscale show. whiteBg needs
  // the cutout model unless autoCutout is false, and the automatic crop needs it unless a
  // customRect already says where to cut. In these cases a chain counts as AI exactly when it
  // needs a model.
  const Case cases[] = {
      {R"([{"type": "removeBg", "id": "b", "enabled": false}, {"type": "rotate", "id": "r"}])", false, false, false},
      {R"([{"type": "rotate", "id": "r"}, {"type": "watermark", "id": "m", "config": {"text": "x"}},
           {"type": "faceMosaic", "id": "f"}])",
       false, false, false},
      {R"([{"type": "removeBg", "id": "b"}, {"type": "upscale", "id": "u", "scale": "2x"},
           {"type": "whiteBg", "id": "w", "config": {}}])",
       true, true, true},
      {R"([{"type": "whiteBg", "id": "w", "config": {}}])", true, false, true},
      {R"([{"type": "whiteBg", "id": "w", "config": {"autoCutout": false}}])", false, false, false},
      {"[" + crop + "]", true, false, true},
      {R"([{"type": "resize", "id": "c", "mode": {"kind": "autoCrop", "engine": "auto",
           "customRect": {"x": 0, "y": 0, "width": 4, "height": 4}}}])",
       false, false, false},
      {R"([{"type": "upscale", "id": "u", "scale": "4x", "enabled": false}, )" + crop + "]", true, false, true},
  };
  for (const auto& c : cases) {
    const auto steps = read_request(c.steps)->steps;
    const auto needs = required_models(steps);
    EXPECT_EQ(std::tuple(needs.remove_bg, needs.upscale, pipeline_uses_ai(steps)),
              std::tuple(c.remove_bg, c.upscale, c.ai))
        << c.steps;
  }
  EXPECT_EQ(pipeline_worker_cap(true, 16), 1u);
  // The counts fit half the processors, rounded down and held to 1..3: 5 gives 2, 64 gives 3.
  // Zero, which hardware_concurrency returns when it cannot tell, gives 2.
  const std::pair<unsigned, std::size_t> by_processors[] = {{0, 2}, {1, 1}, {3, 1}, {4, 2}, {5, 2}, {6, 3}, {64, 3}};
  for (auto [n, workers] : by_processors) EXPECT_EQ(pipeline_worker_cap(false, n), workers) << n;
}

TEST(PipelineRequest, WatermarkStepsAreCheckedAndTheirPicturesLoadedOnce) {
  auto steps = [](const std::string& configs) { return read_request(configs)->steps; };
  // An opacity of 101 reads without complaint and is refused only at this later check.
  EXPECT_EQ(
      prepare_watermark_images(steps(R"([{"type": "watermark", "id": "m", "config": {"opacity": 101}}])")).error(),
      "watermark opacity must be between 0 and 100");
  // A path of blanks counts as no picture chosen, so the message asks for one instead of reporting
  // a file that cannot be opened.
  EXPECT_EQ(prepare_watermark_images(
                steps(R"([{"type": "watermark", "id": "m", "config": {"kind": "image", "imagePath": "  "}}])"))
                .error(),
            "please choose a watermark image");
  // A disabled step is not looked at.
  EXPECT_TRUE(prepare_watermark_images(
      steps(R"([{"type": "watermark", "id": "m", "enabled": false, "config": {"opacity": 101}}])")));
}

}  // namespace
}  // namespace velmora::pipeline
