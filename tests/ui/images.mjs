// Test pictures drawn by the page's own canvas (a gradient under noise, so that encoders have
// real work) and written where the test wants them.
import { mkdirSync, writeFileSync } from "node:fs";
import { dirname } from "node:path";

// specs: [{ path, width, height, type: "image/jpeg" | "image/png" | "image/webp" }]
export async function writeImages(app, specs) {
  for (const spec of specs) {
    const data = await app.eval(`const [w, h, type] = arguments;
      const c = document.createElement("canvas"); c.width = w; c.height = h;
      const g = c.getContext("2d");
      const grad = g.createLinearGradient(0, 0, w, h);
      grad.addColorStop(0, "#3b82f6"); grad.addColorStop(1, "#f59e0b");
      g.fillStyle = grad; g.fillRect(0, 0, w, h);
      const px = g.getImageData(0, 0, w, h);
      let seed = w * 31 + h;
      for (let i = 0; i < px.data.length; i += 4) {
        seed = (seed * 1103515245 + 12345) & 0x7fffffff;
        const n = (seed % 48) - 24;
        px.data[i] += n; px.data[i + 1] += n; px.data[i + 2] += n;
      }
      g.putImageData(px, 0, 0);
      return c.toDataURL(type, 0.95).split(",")[1];`, spec.width, spec.height, spec.type ?? "image/jpeg");
    mkdirSync(dirname(spec.path), { recursive: true });
    writeFileSync(spec.path, Buffer.from(data, "base64"));
  }
}

// A JPEG's start-of-image and JFIF header, then noise: it names its format and decodes to nothing.
// The noise is the same on every run, so the reader's reason is too.
export function brokenJpeg() {
  const noise = Buffer.alloc(4000);
  let seed = 12345;
  for (let i = 0; i < noise.length; i++) noise[i] = (seed = (seed * 1103515245 + 12345) & 0x7fffffff) >> 16;
  return Buffer.concat([Buffer.from("ffd8ffe000104a46494600010100000100010000", "hex"), noise]);
}
