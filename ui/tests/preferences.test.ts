import { afterEach, expect, test } from "vitest";
import { PREFERENCES, STORAGE_KEYS } from "../src/lib/preferences";
import { readPinnedTools, writePinnedTools } from "../src/shell/pins";

function useStorage(storage: Partial<Storage>) {
  (globalThis as { window?: unknown }).window = { localStorage: storage };
}
afterEach(() => delete (globalThis as { window?: unknown }).window);

const memory = (entries: Record<string, string> = {}) => {
  const data = new Map(Object.entries(entries));
  return { getItem: (k: string) => data.get(k) ?? null, setItem: (k: string, v: string) => void data.set(k, v), data };
};

test("stored values outside their set, and storage that throws, give the defaults; failed writes are skipped", () => {
  useStorage(
    memory({
      "velmora-compress-layout": "cards",
      "velmora-rail-collapsed": "yes",
      "velmora-rename-presets": '{"a":1}',
      "velmora-white-bg-layout": "compare",
      "velmora-split-layout": "grid",
    }),
  );
  expect([
    PREFERENCES.compressLayout.read(),
    PREFERENCES.railCollapsed.read(),
    PREFERENCES.renamePresets.read(),
    PREFERENCES.whiteBgLayout.read(),
    PREFERENCES.splitLayout.read(),
  ]).toEqual(["compare", false, [], "canvas", "grid"]);

  const broken = () => {
    throw new Error("SecurityError");
  };
  useStorage({ getItem: broken, setItem: broken });
  expect([PREFERENCES.renameThumbs.read(), PREFERENCES.stitchMode.read(), readPinnedTools().length]).toEqual([true, "free", 8]);
  expect(() => {
    PREFERENCES.watermarkLayout.write("grid");
    writePinnedTools([]);
  }).not.toThrow();
});

test("the keys are the nineteen of the interface, each once", () => {
  expect(new Set(STORAGE_KEYS).size).toBe(STORAGE_KEYS.length);
  expect(STORAGE_KEYS.every((k) => /^velmora-[a-z0-9-]+$/.test(k))).toBe(true);
  expect(STORAGE_KEYS).toHaveLength(19);
});
