// The eraser's image session on a stand-in inference step (grey where asked): the edit history
// with its reset entry, previews numbered per session with only the newest kept, the late erase
// refused after an undo, a reset or a new load came meanwhile, and the model kept while an image
// is open.
#include <gtest/gtest.h>

#include <fstream>

#include "eraser/eraser.h"
#include "eraser/preview.h"
#include "imaging/decode.h"
#include "imaging/encode.h"
#include "support/fixture_models.h"
#include "support/test_app.h"

namespace velmora::eraser {
namespace {

// Members are built in this order and destroyed in reverse: `previews` takes its path from `dir`,
// and the manager is gone before the folder is removed.
struct Fixture {
  test::TempDir dir;
  EraserManager manager;
  std::filesystem::path previews = dir.path() / "eraser-preview";
  std::function<void()> during_inference;  // runs inside the next inference, without the lock

  std::string load(std::uint32_t w = 64, std::uint32_t h = 48, std::uint8_t alpha = 255) {
    auto im = imaging::RgbaImage::uninitialised(w, h);
    // Each fourth byte is alpha; the others wrap modulo 256, so byte 9 is 279 - 256 = 23 and
    // neighbouring pixels differ.
    for (std::size_t i = 0; i < im.pixels.size(); ++i) im.pixels[i] = (i % 4 == 3) ? alpha : std::uint8_t(i * 31);
    const auto path = dir.path() / ("src-" + std::to_string(w) + ".png");
    const auto png = imaging::encode_png_bytes(im).value();
    // The temporary stream closes at the end of this statement, so the whole file is on disk
    // before the session loads it.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
    return load_image_session(manager, path.string()).value().session_id;
  }

  Result<EraserApplyResult> erase(const std::string& id, float x = 20, float y = 20) {
    const InferenceStep grey = [this](auto, auto) -> Result<std::vector<std::uint8_t>> {
      // The hook is cleared before it runs, so it fires in one inference only, even if it starts
      // another erase itself.
      if (auto hook = std::exchange(during_inference, nullptr)) hook();
      return std::vector<std::uint8_t>(kModelPixels * 3, 128);
    };
    return apply_erase_with(manager, grey, [] { return std::string("CPU"); }, previews,
                            {id, {{StrokeMode::Erase, 3, {{x, y}}}}});
  }

  // Returns a copy taken inside the callback, so a saved state stays as it was when later steps
  // change the session's image.
  std::vector<std::uint8_t> current(const std::string& id) {
    return manager.sessions()
        .with(id, "",
              [](EraserImageSession& s) -> Result<std::vector<std::uint8_t>> {
                return std::vector<std::uint8_t>(s.current.pixels.begin(), s.current.pixels.end());
              })
        .value();
  }
};

TEST(EraserSession, UndoRedoResetAndPreviews) {
  Fixture f;
  const auto id = f.load();
  const auto original = f.current(id);
  // `states[n]` is the image after n erases, with the loaded image at 0.
  std::vector<std::vector<std::uint8_t>> states{original};
  for (int i = 0; i < 3; ++i) {
    // The strokes sit at x = 10, 25 and 40 with radius 3, so no two of them overlap.
    auto r = f.erase(id, 10.0f + 15 * i, 20);
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ(r->preview_path, (f.previews / ("eraser-1-" + std::to_string(i + 1) + ".png")).string());
    states.push_back(f.current(id));
  }
  EXPECT_NE(states[3], original);
  // Counts afresh on each call. The iterator throws if the folder is missing, so an erase must
  // have created it first.
  auto files = [&] { return std::distance(std::filesystem::directory_iterator(f.previews), {}); };
  EXPECT_EQ(files(), 1);  // only the newest preview

  const auto reset = reset_session(f.manager, id).value();
  EXPECT_EQ(reset.edit_count, 0u);
  EXPECT_FALSE(reset.preview_path);
  EXPECT_TRUE(reset.can_undo);
  EXPECT_FALSE(reset.can_redo);
  EXPECT_EQ(f.current(id), original);
  EXPECT_EQ(files(), 0);
  EXPECT_EQ(reset_session(f.manager, id).value().can_undo, true);  // nothing to reset pushes nothing

  // A single undo must land on the third erase. Had the second reset pushed an entry, this step
  // would still show the loaded image.
  auto undone = undo_step(f.manager, f.previews, id).value();  // undoing the reset
  EXPECT_EQ(undone.edit_count, 3u);
  // The number goes on from the three erases; the resets wrote no preview and used none up.
  EXPECT_EQ(undone.preview_path, (f.previews / "eraser-1-4.png").string());
  EXPECT_EQ(f.current(id), states[3]);
  for (int i = 2; i >= 0; --i) {
    undone = undo_step(f.manager, f.previews, id).value();
    EXPECT_EQ(f.current(id), states[std::size_t(i)]);
  }
  EXPECT_EQ(undone.edit_count, 0u);
  EXPECT_FALSE(undone.preview_path);
  EXPECT_FALSE(undone.can_undo);
  const auto redone = redo_step(f.manager, f.previews, id).value();
  EXPECT_EQ(redone.edit_count, 1u);
  EXPECT_EQ(f.current(id), states[1]);
  EXPECT_TRUE(redone.can_redo);
  // Redo through the reset brings the loaded image back again.
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(redo_step(f.manager, f.previews, id));
  // One redo was made above, so these three pass the second erase, the third erase and then the
  // reset.
  EXPECT_EQ(f.current(id), original);

  f.manager.close_session(std::nullopt);
  EXPECT_EQ(files(), 0);
}

TEST(EraserSession, ThirtyEditsAreKeptAndAnEmptyHistoryStillRepaintsThePreview) {
  Fixture f;
  const auto id = f.load();
  for (int i = 0; i < 31; ++i) ASSERT_TRUE(f.erase(id, float(5 + i), 20));
  for (int i = 0; i < 30; ++i) ASSERT_TRUE(undo_step(f.manager, f.previews, id));
  // The history holds 30 steps, so 31 erases less 30 undos leave one edit. This further undo moves
  // nothing, yet still succeeds and returns a preview.
  const auto r = undo_step(f.manager, f.previews, id).value();
  EXPECT_EQ(r.edit_count, 1u);  // the oldest erase can no longer be undone
  EXPECT_FALSE(r.can_undo);
  EXPECT_TRUE(r.preview_path);
}

TEST(EraserSession, AStepWhosePreviewCannotBeWrittenChangesNothing) {
  Fixture f;
  const auto id = f.load();
  ASSERT_TRUE(f.erase(id, 10, 20));
  const auto one = f.current(id);
  ASSERT_TRUE(f.erase(id, 40, 20));
  const auto two = f.current(id);
  // A file where the preview folder should be: no preview can be written.
  const auto block = [&](bool on) {
    // Removing first clears either the real folder or the blocking file. With `on` false nothing
    // is put back, so the next step has to create the folder itself.
    std::filesystem::remove_all(f.previews);
    if (on) std::ofstream(f.previews) << "not a folder";
  };
  block(true);
  EXPECT_FALSE(f.erase(id, 25, 35));
  EXPECT_EQ(f.current(id), two);
  const auto refused = undo_step(f.manager, f.previews, id);
  ASSERT_FALSE(refused);
  // The ending is the system's text for ENOTDIR, so the expected message depends on the platform's
  // wording.
  EXPECT_EQ(refused.error(), "cannot create preview dir " + f.previews.string() + ": Not a directory");
  EXPECT_EQ(f.current(id), two);
  block(false);
  const auto undone = undo_step(f.manager, f.previews, id).value();
  EXPECT_EQ(undone.edit_count, 1u);  // the refused erase left no edit to undo
  EXPECT_EQ(f.current(id), one);
  block(true);
  // A refused redo must keep its entry, or the redo after unblocking would have nothing left to
  // apply.
  EXPECT_FALSE(redo_step(f.manager, f.previews, id));
  EXPECT_EQ(f.current(id), one);
  block(false);
  const auto redone = redo_step(f.manager, f.previews, id).value();
  EXPECT_EQ(redone.edit_count, 2u);
  EXPECT_FALSE(redone.can_redo);
  EXPECT_EQ(f.current(id), two);
}

TEST(EraserSession, AnEraseOverTakenByAnotherChangeIsRefused) {
  struct Case {
    const char* name;
    std::function<void(Fixture&, const std::string&)> meanwhile;
    std::string text;
  };
  // The first three leave a session open, so the late erase finds it changed; after a close there
  // is none to find. Each change runs inside the second erase, from the inference hook.
  const std::vector<Case> cases = {
      {"undo", [](Fixture& f, const std::string& id) { ASSERT_TRUE(undo_step(f.manager, f.previews, id)); },
       "AI Eraser session changed while erasing"},
      {"reset", [](Fixture& f, const std::string& id) { ASSERT_TRUE(reset_session(f.manager, id)); },
       "AI Eraser session changed while erasing"},
      {"load", [](Fixture& f, const std::string&) { f.load(32, 32); }, "AI Eraser session changed while erasing"},
      {"close", [](Fixture& f, const std::string&) { f.manager.close_session(std::nullopt); },
       "no active AI Eraser image session"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture f;
    const auto id = f.load();
    // This first erase gives the undo and the reset something to act on. The hook is set only
    // afterwards, so it fires in the second one.
    ASSERT_TRUE(f.erase(id));
    f.during_inference = [&] { c.meanwhile(f, id); };
    const auto late = f.erase(id, 40, 30);
    ASSERT_FALSE(late);
    EXPECT_EQ(late.error(), c.text);
  }
  Fixture f;
  const auto id = f.load();
  const auto original = f.current(id);
  ASSERT_TRUE(f.erase(id));
  f.during_inference = [&] { ASSERT_TRUE(undo_step(f.manager, f.previews, id)); };
  ASSERT_FALSE(f.erase(id, 40, 30));
  EXPECT_EQ(f.current(id), original);  // the undo stands
  // Here the new image is loaded before the erase starts, so the old id is reported as expired and
  // not as changed meanwhile.
  f.load(32, 32);
  EXPECT_EQ(f.erase(id).error(), "AI Eraser session expired; please reload the image");
}

TEST(EraserPreview, OpaqueImagesAreRgbAndOneTranslucentPixelMakesRgba) {
  // 254 is the smallest step away from opaque, so a test for nearly opaque pixels would fail here.
  for (std::uint8_t alpha : {std::uint8_t{255}, std::uint8_t{254}}) {
    imaging::RgbaImage im{2, 1, imaging::PixelBytes{1, 2, 3, 255, 4, 5, 6, alpha}};
    const auto png = encode_preview_png(im).value();
    // Offset 25 is 8 signature bytes, 4 of length, 4 of chunk type, 4 each of width and height,
    // and 1 of bit depth. Type 2 is RGB and 6 is RGBA.
    EXPECT_EQ(png[25], alpha == 255 ? 2 : 6) << int(alpha);  // the IHDR colour type
    // IHDR ends at byte 33 and the next chunk's length takes 4 more, so its type is at 37 to 40:
    // sRGB must follow IHDR directly.
    EXPECT_EQ(std::string(png.begin() + 37, png.begin() + 41), "sRGB");
    const auto back = imaging::decode_image_bytes(png, false).value();
    EXPECT_EQ(back.rgba.pixels, im.pixels);
  }
}

// Each preview deflates again only the rows changed since the one before: a step that did not say
// which rows it changed would leave them in the picture as they were.
TEST(EraserPreview, EveryPreviewShowsTheSessionsImage) {
  Fixture f;
  const auto id = f.load(64, 3000);  // three blocks of deflated rows
  const auto shown = [&](const Result<EraserApplyResult>& r, const char* step) {
    ASSERT_TRUE(r) << step << ": " << r.error();
    ASSERT_TRUE(r->preview_path) << step;
    std::ifstream in(*r->preview_path, std::ios::binary);
    const imaging::Bytes png((std::istreambuf_iterator<char>(in)), {});
    const auto pixels = imaging::decode_image_bytes(png, false).value().rgba.pixels;
    // Comparing before the macro makes a mismatch report the step's name and not the pixel bytes.
    EXPECT_TRUE(std::vector<std::uint8_t>(pixels.begin(), pixels.end()) == f.current(id)) << step;
  };
  // The marks lie far apart, near rows 2000, 100 and 2900, so each preview must show a new change
  // and still hold the distant earlier ones.
  shown(f.erase(id, 20, 2000), "erase");
  shown(f.erase(id, 20, 100), "another erase");
  shown(f.erase(id, 40, 2900), "a third erase");
  shown(undo_step(f.manager, f.previews, id), "undo");
  shown(undo_step(f.manager, f.previews, id), "second undo");
  shown(redo_step(f.manager, f.previews, id), "redo");
  ASSERT_TRUE(reset_session(f.manager, id));
  shown(f.erase(id, 20, 2500), "erase after the reset");
  ASSERT_TRUE(undo_step(f.manager, f.previews, id));  // back to the loaded image: no preview
  // This returns to the image with two erases, as it was after the redo, starting from a state
  // that has no preview.
  shown(undo_step(f.manager, f.previews, id), "undoing the reset");
}

TEST(EraserManager, KeepsTheModelWhileAnImageIsOpen) {
  test::TestApp app;
  const auto model = test::install_fixture_model(app, "lama-fp16w.onnx");
  auto& manager = app.app().manager<EraserManager>();
  test::TempDir dir;
  const auto src = dir.path() / "a.png";
  const auto png = imaging::encode_png_bytes(imaging::RgbaImage{8, 8, imaging::PixelBytes(256, 255)}).value();
  std::ofstream(src, std::ios::binary).write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
  const auto id = load_image_session(manager, src.string()).value().session_id;
  const auto r = apply_erase(manager, model, dir.path() / "p", {id, {{StrokeMode::Erase, 2, {{4, 4}}}}});
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ(r->provider, "CPU");
  // With an idle limit of zero, only the open image can be what keeps the model.
  EXPECT_FALSE(manager.evict_if_idle(std::chrono::seconds(0)));
  // An id that is not the open session's closes nothing, so the model must still stay.
  manager.close_session(std::string_view("eraser-999"));
  EXPECT_FALSE(manager.evict_if_idle(std::chrono::seconds(0)));
  manager.close_session(id);
  EXPECT_TRUE(manager.evict_if_idle(std::chrono::seconds(0)));
  // The first call after the close dropped the model; now there is nothing left to evict.
  EXPECT_FALSE(manager.evict_if_idle(std::chrono::seconds(0)));
  ASSERT_TRUE(apply_erase(manager, model, dir.path() / "p", {id, {}}).error() == "no active AI Eraser image session");
  // The erase refused for want of an image must not have built the model again.
  EXPECT_EQ(manager.sessions_built(), 1u);
}

}  // namespace
}  // namespace velmora::eraser
