// The GIF editor's interface parser and frame player inside the application's own web view, on a
// 500-frame GIF: listing the frames (the page's parser) against the back end's `gif_probe` of the
// same file sent from the same page, then decoding every frame in order and seeking back, and
// the workspace playing it.
//
// usage: node bench/ui_gif_parse_bench.mjs [frames] [width] [height]   (build first)
import { mkdirSync, statSync, writeFileSync } from "node:fs";
import { createRequire } from "node:module";
import { join } from "node:path";
import { startApp } from "../tests/ui/harness.mjs";
import { writeGif } from "../ui/tests/gifWriter.mjs";

const [FRAMES, WIDTH, HEIGHT] = [Number(process.argv[2] ?? 500), Number(process.argv[3] ?? 320), Number(process.argv[4] ?? 180)];
const ROUNDS = 9;
const ui = join(import.meta.dirname, "../ui");
const esbuild = createRequire(join(ui, "package.json"))("esbuild");

// The parser and player as one script the page can run: `window.gifBench.{parseGif, FramePlayer}`.
const bundle = esbuild.buildSync({
  stdin: {
    contents: `export { parseGif } from "./src/workspaces/gif/parse"; export { FramePlayer, canvasSurfaces } from "./src/workspaces/gif/player";`,
    resolveDir: ui, loader: "ts",
  },
  bundle: true, format: "iife", globalName: "gifBench", write: false, target: "es2020",
}).outputFiles[0].text;

const app = await startApp();
try {
  const folder = join(app.home, "Pictures");
  mkdirSync(folder, { recursive: true });
  const path = join(folder, "long.gif");
  const palette = Array.from({ length: 16 }, (_, i) => [i * 16, 255 - i * 16, (i * 64) % 256]);
  const frames = Array.from({ length: FRAMES }, (_, f) => ({
    width: WIDTH, height: HEIGHT, delay: 4, minCodeSize: 4,
    indices: Array.from({ length: WIDTH * HEIGHT }, (_, p) => ((p % WIDTH) + f) % 16),
  }));
  writeFileSync(path, writeGif({ width: WIDTH, height: HEIGHT, palette, loop: 0, frames }));
  console.log(`${FRAMES} frames of ${WIDTH} × ${HEIGHT}, ${(statSync(path).size / 1048576).toFixed(1)} MiB`);

  await app.eval(`(0, eval)(arguments[0]);`, bundle);
  const result = await app.eval(`const [url, path, rounds] = arguments;
    const bytes = new Uint8Array(await (await fetch(url)).arrayBuffer());
    const median = (xs) => xs.sort((a, b) => a - b)[xs.length >> 1];
    const parse = [], probe = [];
    let frames = 0;
    for (let i = 0; i < rounds; i++) {
      let t = performance.now();
      frames = gifBench.parseGif(bytes).frameCount;
      parse.push(performance.now() - t);
      t = performance.now();
      await window.__VELMORA__.invoke("gif_probe", { path });
      probe.push(performance.now() - t);
    }
    const player = new gifBench.FramePlayer(bytes, gifBench.canvasSurfaces());
    let t = performance.now();
    for (let i = 0; i < player.meta.frameCount; i++) player.getFrame(i);
    const decodeAll = performance.now() - t;
    t = performance.now();
    player.getFrame(Math.floor(player.meta.frameCount / 2) + 3);
    const seekBack = performance.now() - t;
    player.dispose();
    return { frames, parse: median(parse), probe: median(probe), decodeAll, seekBack, stride: player.stride };`,
  await app.eval(`return window.__VELMORA__.convertFileSrc(arguments[0])`, path), path, ROUNDS);
  console.log(`frames listed: ${result.frames}`);
  console.log(`interface parser: ${result.parse.toFixed(2)} ms (median of ${ROUNDS})`);
  console.log(`back-end gif_probe from the page: ${result.probe.toFixed(2)} ms (median of ${ROUNDS})`);
  console.log(`ratio interface / back end: ${(result.parse / result.probe).toFixed(2)}`);
  console.log(`frame player: all ${result.frames} frames in order ${result.decodeAll.toFixed(0)} ms `
    + `(${(result.decodeAll / result.frames).toFixed(2)} ms a frame); a seek back to the middle ${result.seekBack.toFixed(1)} ms `
    + `(checkpoint stride ${result.stride})`);

  // The workspace playing the same file: how far playback gets in 3 s (each frame shows 40 ms,
  // decoded on demand from checkpoints past 120 frames) and the longest gap between display frames.
  const WS = `section.workspace[data-tool="gif-editor"]`;
  await app.click(`.tool-card[data-tool="gif-editor"] .tool-card-open`);
  await app.shell("test.queue_dialog", { answer: path });
  await app.click(`${WS} [data-action="pick-files"]`);
  await app.until(`return document.querySelector(${JSON.stringify(`${WS} [data-testid="gif-canvas"]`)})`, "the stage", 60000);
  const play = await app.eval(`const time = document.querySelector(${JSON.stringify(`${WS} [data-testid="gif-time"]`)});
    const seen = new Set(); let last = performance.now(), worst = 0, frames = 0;
    const start = last;
    await new Promise((done) => requestAnimationFrame(function tick(now) {
      worst = Math.max(worst, now - last); last = now; frames += 1; seen.add(time.textContent);
      if (now - start < 3000) requestAnimationFrame(tick); else done();
    }));
    return { shown: seen.size, frames, worst };`);
  console.log(`playback: ${play.shown} GIF frames shown in 3 s (${(play.shown / 3).toFixed(1)} a second of 25 wanted), `
    + `${play.frames} display frames, longest gap ${play.worst.toFixed(0)} ms`);
} finally {
  await app.stop();
}
