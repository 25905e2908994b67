// The cutout on the generated models: sessions and their ids, prompts on a bright square, the
// caches, refine previews with their files, export and the clipboard file, and idle eviction.
//
// The fixture decoder's logits are the encoder's channel sum of the normalised colour (about 7.3
// on white, -6 on black) plus (k + 1) × the prompt's sum; a point at the origin adds 1 per rank,
// so the best candidate (+3) is positive exactly on white.
#include <gtest/gtest.h>

#include <fstream>

#include "cutout/decoder.h"
#include "cutout/encoder.h"
#include "cutout/fast_mask.h"
#include "cutout/output.h"
#include "cutout/selection.h"
#include "imaging/decode.h"
#include "imaging/encode.h"
#include "support/fixture_models.h"

namespace velmora::cutout {
namespace {

using test::TempDir;

// Runs the cutout from an image file to previews and exports, with fixture models and one manager
// per test. A test writes a picture of a white square, loads it as a session, and passes the
// session id with a prompt to the hover, predict, refine or export calls. Those calls share the
// manager, which keeps the open session, the model holders and the counter behind ids and file
// names. Members are initialised in declaration order, so app and dir must stay ahead of the paths
// built from them.
struct Fixture {
  test::TestApp app;
  TempDir dir;
  CutoutManager manager;
  std::filesystem::path encoder = test::install_fixture_model(app, "sam2.1-hiera-small-encoder-fp16.onnx");
  std::filesystem::path decoder = test::install_fixture_model(app, "sam2.1-hiera-small-decoder.onnx");
  std::filesystem::path matte = test::install_fixture_model(app, "vitmatte-small-distinctions-646-fp16.onnx");
  // Only the path is formed here. The clipboard test writes into this directory itself, so it has
  // to run its refine previews first.
  std::filesystem::path previews = dir.path() / "cutout-preview";

  // A white square of `side` at the top-left corner of a black w × h image, written as PNG.
  std::string image(std::uint32_t w, std::uint32_t h, std::uint32_t side, const std::string& name = "in.png") {
    // The buffer starts without defined content, so the loop has to write all four bytes of each
    // pixel.
    auto im = imaging::RgbaImage::uninitialised(w, h);
    for (std::uint32_t y = 0; y < h; ++y)
      for (std::uint32_t x = 0; x < w; ++x) {
        std::uint8_t* p = &im.pixels[(std::size_t{y} * w + x) * 4];
        // With a side of 0 no pixel passes the test and the image is black throughout.
        p[0] = p[1] = p[2] = (x < side && y < side) ? 255 : 0;
        p[3] = 255;
      }
    const auto path = (dir.path() / name).string();
    const auto png = *imaging::encode_png_bytes(im);
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // before its path is returned. A second call with the same name replaces the file.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(png.data()), png.size());
    return path;
  }
  std::string load(const std::string& path) {
    auto r = load_image_session(manager, encoder, std::nullopt, path);
    EXPECT_TRUE(r) << r.error();
    // A failed load records a test failure but does not stop the test; the caller goes on with an
    // empty id.
    return r ? r->session_id : "";
  }
  // The best rank gives about 7.3 + 3 = 10.3 on white and -6 + 3 = -3 on black, so the sign alone
  // separates the square from its surroundings.
  static std::vector<CutoutRegion> origin_point() { return {{"r", {{0, 0, 1}}, std::nullopt, MaskLevel::Auto}}; }
  CutoutRefineRequest refine(const std::string& id) {
    CutoutRefineRequest r;
    // Scale 1 keeps the preview at the image's own size, so tests can read it at source
    // coordinates.
    r.session_id = id, r.regions = origin_point(), r.render_scale = 1.0f;
    return r;
  }
  CutoutExportRequest exporting(const std::string& id, imaging::OutputFormat format, const std::string& out) {
    CutoutExportRequest r;
    // Edge refinement is off, so the export tests can expect alpha values of exactly 0 or 255.
    r.session_id = id, r.regions = origin_point(), r.format = format, r.output = out, r.refine_edges = false;
    return r;
  }
};

// A file that does not decode records a failure and yields an empty image, which must not be
// indexed.
imaging::RgbaImage decode_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
  auto d = imaging::decode_image_bytes(bytes, false);
  EXPECT_TRUE(d) << d.error();
  return d ? std::move(d->rgba) : imaging::RgbaImage{};
}

// Coordinates are not checked and must lie inside the image. For (50, 50) at width 64 the index is
// (50 * 64 + 50) * 4 + 3 = 13003.
std::uint8_t alpha(const imaging::RgbaImage& im, std::uint32_t x, std::uint32_t y) {
  return im.pixels[(std::size_t{y} * im.width + x) * 4 + 3];
}

TEST(CutoutSession, LoadsNumberSessionsAndReplaceTheOpenOne) {
  Fixture f;
  const auto path = f.image(256, 256, 128);
  const auto first = load_image_session(f.manager, f.encoder, std::nullopt, path);
  ASSERT_TRUE(first) << first.error();
  EXPECT_EQ(first->session_id, "cutout-1");
  EXPECT_EQ(first->width, 256u);
  EXPECT_EQ(first->provider, "CPU");
  EXPECT_TRUE(first->warnings.empty());
  EXPECT_EQ(f.load(path), "cutout-2");
  // The second load replaced the first session, so its id is refused even though the image was the
  // same file.
  const auto stale = hover_preview(f.manager, f.decoder, {"cutout-1", 0, 0});
  EXPECT_EQ(stale.error(), "cutout session not found or expired");
  // A failed load leaves the open session alone.
  EXPECT_FALSE(load_image_session(f.manager, f.encoder, std::nullopt, (f.dir.path() / "none.png").string()));
  EXPECT_TRUE(f.manager.view("cutout-2"));
  // Two loads succeeded and one failed, all on a single build: replacing the session does not
  // rebuild the encoder.
  EXPECT_EQ(f.manager.encoder().builds(), 1u);
}

TEST(CutoutSession, PointOnABrightSquareSelectsTheSquare) {
  Fixture f;
  const auto id = f.load(f.image(256, 256, 128));
  CutoutPredictRequest predict{id, Fixture::origin_point(), false, {}, std::nullopt};
  const auto mask = predict_fast_mask(f.manager, f.decoder, predict);
  ASSERT_TRUE(mask) << mask.error();
  EXPECT_TRUE(mask->has_selection);
  const auto hover = hover_preview(f.manager, f.decoder, {id, 0, 0});
  ASSERT_TRUE(hover) << hover.error();
  EXPECT_TRUE(hover->has_selection);
  // The full-size render: the square and nothing else.
  const SelectionParams params{id, predict.regions, false, {}, false, EdgeWidth::Standard, std::nullopt, 1.0f, {}};
  const auto render = render_selection(f.manager, f.decoder, f.matte, params);
  ASSERT_TRUE(render && render->mask) << (render ? "no mask" : render.error());
  const auto& m = *render->mask;
  // The mask is indexed as y * 256 + x. (127, 127) is the last pixel of the square, while (140,
  // 10) lies to its right and (10, 200) below it.
  EXPECT_EQ(m[10 * 256 + 10], 255);
  EXPECT_EQ(m[127 * 256 + 127], 255);
  EXPECT_EQ(m[10 * 256 + 140], 0);
  EXPECT_EQ(m[200 * 256 + 10], 0);
  // The same prompt is decoded once; an inverted request with no region selects everything.
  EXPECT_EQ(f.manager.decoder().builds(), 1u);
  predict.regions.clear(), predict.invert = true;
  EXPECT_TRUE(predict_fast_mask(f.manager, f.decoder, predict)->has_selection);
  predict.invert = false;
  predict.strokes = {{BrushMode::Erase, 5, 0.8f, {{3, 3}}}};
  // Without a region or inversion the mask starts empty, and erasing from it keeps it empty. The
  // call still succeeds and reports this through the missing URL.
  const auto nothing = predict_fast_mask(f.manager, f.decoder, predict);
  EXPECT_FALSE(nothing->mask_data_url);
}

TEST(CutoutSession, HoverOverBlackSelectsNothing) {
  Fixture f;
  // Black gives about -6 and the prompt adds at most 3, so no cell turns positive. Selecting
  // nothing is a valid answer and not an error.
  const auto id = f.load(f.image(64, 64, 0));
  const auto hover = hover_preview(f.manager, f.decoder, {id, 0, 0});
  ASSERT_TRUE(hover) << hover.error();
  EXPECT_FALSE(hover->has_selection);
  EXPECT_FALSE(hover->mask_data_url);
}

TEST(CutoutSession, DecodedPromptsAreBoundedPerSession) {
  Fixture f;
  const auto id = f.load(f.image(64, 64, 32));
  // The loop includes the limit, so it decodes one prompt more than the cache may hold.
  for (int i = 0; i <= static_cast<int>(kDecodedCacheLimit); ++i) {
    // Prompt keys keep one decimal, so the x values must differ by at least 0.1 to count as
    // separate prompts.
    const std::vector<CutoutRegion> regions{{"r", {{0.1f * i, 0, 0}}, std::nullopt, MaskLevel::Auto}};
    ASSERT_TRUE(union_region_logits(f.manager, f.decoder, id, regions));
  }
  std::size_t held = 0;
  // The callback runs only while this session is open. Otherwise held would stay 0 and the check
  // below would fail.
  f.manager.if_still_open(id, [&](ImageSessionState& s) { held = s.decoded.size(); });
  EXPECT_EQ(held, kDecodedCacheLimit);
}

TEST(CutoutSession, RefineReplacesTheHardEdgeWithTheMatte) {
  Fixture f;
  const auto id = f.load(f.image(256, 256, 128));
  auto request = f.refine(id);
  request.refine_edges = false;
  const auto hard = refine_matte_preview(f.manager, f.decoder, f.matte, f.previews, std::nullopt, request);
  ASSERT_TRUE(hard) << hard.error();
  EXPECT_FALSE(hard->used_matting);
  const auto hard_image = decode_file(*hard->preview_path);
  // The square ends at column 127, so column 129 is just outside it and must be fully transparent
  // without matting.
  EXPECT_EQ(alpha(hard_image, 129, 64), 0);
  // Only this flag changes, so the hard result just rendered must not be served for the second
  // request.
  request.refine_edges = true;
  const auto soft = refine_matte_preview(f.manager, f.decoder, f.matte, f.previews, std::nullopt, request);
  ASSERT_TRUE(soft) << soft.error();
  EXPECT_TRUE(soft->used_matting);
  EXPECT_EQ(soft->matte_provider, "CPU");
  // No view was requested, so the result carries no rectangle.
  EXPECT_FALSE(soft->rect);
  const auto soft_image = decode_file(*soft->preview_path);
  int between = 0;
  // The nine columns 124 to 132 straddle the edge between 127 and 128. The sum counts pixels that
  // are neither clear nor opaque, and one is enough, so the test does not depend on exact matte
  // values.
  for (std::uint32_t x = 124; x < 133; ++x) between += alpha(soft_image, x, 64) > 0 && alpha(soft_image, x, 64) < 255;
  EXPECT_GT(between, 0);
  EXPECT_EQ(alpha(soft_image, 60, 60), 255);
  EXPECT_EQ(alpha(soft_image, 200, 200), 0);
}

TEST(CutoutSession, OutputsThatHoldNoValuesAreRefusedBeforeReading) {
  Fixture f;
  const auto id = f.load(f.image(64, 64, 32));
  const auto regions = Fixture::origin_point();
  const auto decoder = test::install_fixture_model(f.app, "sam2.1-decoder-masks-empty.onnx");
  // The second dimension is 0, which leaves the tensor without elements although the shape also
  // names three candidates of 256 × 256.
  const auto decoded = union_region_logits(f.manager, decoder, id, regions);
  ASSERT_FALSE(decoded);
  EXPECT_EQ(decoded.error(), "pred_masks holds 0 values, fewer than its shape [1, 0, 3, 256, 256] promises");
  const auto matte = test::install_fixture_model(f.app, "vitmatte-output-empty.onnx");
  // Edge refinement is on so that matting runs. The regular decoder is used, which leaves the
  // matte model as the source of the error.
  const SelectionParams params{id, regions, false, {}, true, EdgeWidth::Standard, std::nullopt, 1.0f, {}};
  const auto render = render_selection(f.manager, f.decoder, matte, params);
  ASSERT_FALSE(render);
  // Searching backwards from position 0 can match only at the start, so this checks a prefix and
  // leaves the remaining dimensions open.
  EXPECT_EQ(render.error().rfind("unexpected ViTMatte output shape [0, 1, ", 0), 0u) << render.error();
}

TEST(CutoutSession, TheLastThreeSelectionsAreServedWithoutMatting) {
  Fixture f;
  const auto id = f.load(f.image(256, 256, 128));
  const auto regions = Fixture::origin_point();
  const auto missing = f.dir.path() / "missing.onnx";  // any matting now would fail
  const auto render = [&](EdgeWidth width, bool invert, const std::filesystem::path& matte,
                          std::optional<CutoutRect> view = std::nullopt) {
    // Width, inversion and view are what vary between the calls below. The matte path is passed
    // separately, so swapping it does not change the selection asked for.
    const SelectionParams p{id, regions, invert, {}, true, width, view, 1.0f, {}};
    return render_selection(f.manager, f.decoder, matte, p);
  };
  ASSERT_TRUE(render(EdgeWidth::Standard, false, f.matte));
  const auto hit = render(EdgeWidth::Standard, false, missing);
  ASSERT_TRUE(hit) << hit.error();
  // The flag describes how the stored mask was made, so it is true although this call ran no
  // matting.
  EXPECT_TRUE(hit->used_matting);
  // An unscaled view of a selection rendered whole is cut from that entry.
  const auto cut = render(EdgeWidth::Standard, false, missing, CutoutRect{100, 100, 20, 20});
  ASSERT_TRUE(cut) << cut.error();
  ASSERT_TRUE(cut->mask);
  EXPECT_EQ(cut->mask->size(), 148u * 148);  // the view and its 64-pixel margin
  EXPECT_EQ((*cut->mask)[0], 255);           // (36, 36): inside the square
  // The crop starts at 36 and is 148 wide, so its last pixel is (183, 183), well beyond the
  // square's edge at 127.
  EXPECT_EQ(cut->mask->back(), 0);
  // Three newer selections push the first out.
  ASSERT_TRUE(render(EdgeWidth::Narrow, false, f.matte));
  ASSERT_TRUE(render(EdgeWidth::Wide, false, f.matte));
  ASSERT_TRUE(render(EdgeWidth::Wide, true, f.matte));
  // Narrow is the oldest of the three newer selections and is still served. Standard has to be
  // matted again, which the missing model turns into a failure.
  EXPECT_TRUE(render(EdgeWidth::Narrow, false, missing));
  EXPECT_FALSE(render(EdgeWidth::Standard, false, missing));
}

TEST(CutoutSession, AStaleRefineGenerationIsSuperseded) {
  Fixture f;
  const auto id = f.load(f.image(64, 64, 32));
  const auto regions = Fixture::origin_point();
  // The second call makes this number stale before rendering starts. With working models passed
  // below, the stale number is what stops the render.
  const std::uint64_t older = f.manager.begin_refine();
  f.manager.begin_refine();
  const SelectionParams params{id, regions, false, {}, true, EdgeWidth::Standard, std::nullopt, 1.0f, older};
  EXPECT_EQ(render_selection(f.manager, f.decoder, f.matte, params).error(), "cutout refine superseded");
}

TEST(CutoutSession, PreviewAndClipboardFilesShareTheCounter) {
  Fixture f;
  const auto id = f.load(f.image(64, 64, 32));
  std::vector<std::string> paths;
  // Loading took number 1 from the shared counter and these seven previews take 2 to 8. That gives
  // 9 for the clipboard name and 10 for the next session.
  for (int i = 0; i < 7; ++i) {
    auto request = f.refine(id);
    request.refine_edges = false;
    request.regions[0].points[0].x = static_cast<float>(i);  // a new selection each time
    const auto r = refine_matte_preview(f.manager, f.decoder, f.matte, f.previews, std::nullopt, request);
    ASSERT_TRUE(r) << r.error();
    paths.push_back(*r->preview_path);
  }
  EXPECT_EQ(std::filesystem::path(paths[0]).filename(), "cutout-1-2.png");
  EXPECT_EQ(std::filesystem::path(paths[1]).filename(), "cutout-1-3.png");
  EXPECT_FALSE(std::filesystem::exists(paths[0]));  // the seventh pruned the first
  EXPECT_TRUE(std::filesystem::exists(paths[1]));
  // The output path is empty because the result comes back as bytes. Rendering takes no number
  // from the counter; the file name below does.
  const auto clip = render_cutout_for_clipboard(f.manager, f.decoder, f.matte, std::nullopt,
                                                f.exporting(id, imaging::OutputFormat::Jpeg, ""));
  ASSERT_TRUE(clip) << clip.error();
  EXPECT_EQ(clipboard_file_name(f.manager), "clipboard-9.png");
  const auto clip_file = f.previews / "clip.png";
  {
    // The inner scope closes the stream, so the bytes are on file before decode_file opens it.
    std::ofstream out(clip_file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(clip->data()), static_cast<std::streamsize>(clip->size()));
  }
  EXPECT_EQ(alpha(decode_file(clip_file.string()), 60, 60), 0);  // PNG with transparency whatever the format
  std::filesystem::remove(paths[3]);                             // one gone by hand: closing still goes through
  // Without an id, whichever session is open gets closed, and its remaining previews are deleted
  // with it.
  f.manager.close_session(std::nullopt);
  for (const auto& p : paths) EXPECT_FALSE(std::filesystem::exists(p)) << p;
  // Numbering goes on after a close, so an old id cannot come to mean a new session.
  EXPECT_EQ(f.load(f.image(64, 64, 32)), "cutout-10");
}

TEST(CutoutSession, ExportInThreeFormats) {
  Fixture f;
  const auto source = f.image(64, 64, 32);
  const auto id = f.load(source);
  const auto out = (f.dir.path() / "out").string();
  for (auto format : {imaging::OutputFormat::Png, imaging::OutputFormat::Jpeg, imaging::OutputFormat::Webp}) {
    const auto target = out + "." + std::string(json::name_of(format));
    const auto r = export_cutout(f.manager, f.decoder, f.matte, std::nullopt, f.exporting(id, format, target));
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ(r->output, target);
    // The reported size must match the finished file, not an estimate made before writing.
    EXPECT_EQ(r->bytes_out, std::filesystem::file_size(target));
    const auto im = decode_file(target);
    ASSERT_EQ(im.width, 64u);
    EXPECT_EQ(alpha(im, 10, 10), 255);
    // JPEG has no alpha channel, so the unselected part must show as a colour. The bound is 240
    // instead of 255 because the format is lossy.
    if (format == imaging::OutputFormat::Jpeg) EXPECT_GT(im.pixels[(50 * 64 + 50) * 4], 240);  // white behind
    else EXPECT_EQ(alpha(im, 50, 50), 0);
  }
  auto again = f.exporting(id, imaging::OutputFormat::Png, out + ".png");
  // The loop above already wrote out.png. Without overwrite the export picks a free name and
  // reports it in output.
  EXPECT_EQ(export_cutout(f.manager, f.decoder, f.matte, std::nullopt, again)->output, out + "-2.png");
  again.background = "#000";
  again.overwrite = true;
  // A background fills the unselected part, so (50, 50) is opaque even in a PNG. Overwrite is on,
  // so the existing file is replaced.
  EXPECT_EQ(alpha(decode_file(export_cutout(f.manager, f.decoder, f.matte, std::nullopt, again)->output), 50, 50), 255);
  again.output = source;
  // Overwrite is still on here, so the source image is refused regardless of that flag.
  EXPECT_EQ(export_cutout(f.manager, f.decoder, f.matte, std::nullopt, again).error(),
            "refusing to overwrite the source image");
  // This name has not been used before, so its absence at the end shows that the refused export
  // wrote no file.
  again.output = out + "-empty.png";
  again.regions.clear();
  EXPECT_EQ(export_cutout(f.manager, f.decoder, f.matte, std::nullopt, again).error(), "nothing is selected to export");
  EXPECT_FALSE(std::filesystem::exists(again.output));
}

TEST(CutoutSession, IdleEvictionWaitsForCloseAndTheIdlePeriod) {
  Fixture f;
  EXPECT_FALSE(f.manager.evict_if_idle(std::chrono::seconds(0)));  // nothing built yet
  const auto id = f.load(f.image(32, 32, 16));
  EXPECT_FALSE(f.manager.evict_if_idle(std::chrono::seconds(0)));  // an image is open
  // An id that does not match the open session closes nothing.
  f.manager.close_session(std::string("cutout-other"));
  EXPECT_TRUE(f.manager.view(id));
  f.manager.close_session(std::nullopt);
  // Closing alone is not enough: the models were used moments ago, so a period of 300 seconds has
  // not passed.
  EXPECT_FALSE(f.manager.evict_if_idle(std::chrono::seconds(300)));
  EXPECT_TRUE(f.manager.evict_if_idle(std::chrono::seconds(0)));
  // Eviction also clears the time of last use, returning the manager to its state before the first
  // load.
  EXPECT_FALSE(f.manager.last_used());
  f.load(f.image(32, 32, 16));
  // The build count survives eviction, so the second build shows that the encoder really was
  // dropped.
  EXPECT_EQ(f.manager.encoder().builds(), 2u);
}

}  // namespace
}  // namespace velmora::cutout
