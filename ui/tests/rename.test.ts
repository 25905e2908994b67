import { describe, expect, test } from "vitest";
import { computeRenamePreview, type PreviewInput, type PreviewItem } from "../src/workspaces/rename/preview";
import { BUILT_IN_PRESETS, fromStored, newRule, type RenameRule } from "../src/workspaces/rename/rules";
import { applyRule, convertCase, formatCounter, type ItemFacts } from "../src/workspaces/rename/transforms";

const FACTS: ItemFacts = {
  parentFolder: "shoot:1",
  width: 4000,
  height: 3000,
  createdMs: null,
  modifiedMs: Date.UTC(2024, 2, 9, 12),
  takenDate: "2021-05-06 07:08:09",
  cameraModel: " Cam/X ",
};

function item(path: string, extra: Partial<PreviewItem> = {}): PreviewItem {
  const at = path.lastIndexOf("/");
  const directory = path.slice(0, at);
  return {
    ...FACTS,
    id: path,
    path,
    name: path.slice(at + 1),
    directory,
    parentFolder: directory.slice(directory.lastIndexOf("/") + 1),
    checked: true,
    manualName: null,
    ...extra,
  };
}

function rule<T extends RenameRule["type"]>(type: T, fields: Partial<Extract<RenameRule, { type: T }>> = {}): RenameRule {
  return { ...newRule(type), ...fields } as RenameRule;
}

function preview(items: PreviewItem[], rules: RenameRule[], extra: Partial<PreviewInput> = {}) {
  const listing: Record<string, string[]> = {};
  for (const i of items) (listing[i.directory] ??= []).push(i.name);
  return computeRenamePreview({ items, rules, mode: "inplace", outputDir: null, policy: "autoSuffix", listing, ...extra });
}
const names = (r: ReturnType<typeof preview>) => r.previews.map((p) => p.newName);
const statuses = (r: ReturnType<typeof preview>) => r.previews.map((p) => p.status);

const noCounter = { pattern: () => undefined, takeCounter: () => 0 };
const ctxWith = (re: RegExp) => ({ pattern: () => re, takeCounter: () => 4 });

describe("rules on one stem", () => {
  test.each([
    ["replace all, any case, $1", rule("replace", { replace: "<$1>" }), ctxWith(/(o)/gi), "Foo oO", "F<o><o> <o><O>"],
    ["add at index from end", rule("add", { text: "-", position: "index", index: 2, fromEnd: true }), noCounter, "abcd", "ab-cd"],
    ["add at an index past the end", rule("add", { text: "!", position: "index", index: 99 }), noCounter, "ab", "ab!"],
    ["whitespace and symbols", rule("remove", { stripSymbols: true }), noCounter, "  a  (b)  #1 ", "a b 1"],
    ["chars ignoring case", rule("remove", { mode: "chars", text: "X" }), noCounter, "xaXbx", "ab"],
    ["range from the start", rule("remove", { mode: "range", rangeStart: 1, rangeCount: 2 }), noCounter, "abcdef", "adef"],
    ["range from the end", rule("remove", { mode: "range", rangeFrom: "end", rangeStart: 1, rangeCount: 2 }), noCounter, "abcdef", "abcf"],
    ["numbering prefix", rule("numbering", { position: "prefix", padding: 3 }), noCounter, "a", "001_a"],
    ["numbering step", rule("numbering", { start: 10, step: 5 }), ctxWith(/x/), "a", "a_30"],
    [
      "template tokens",
      rule("template", { pattern: "{folder}-{dims}-{taken}-{camera}-{width}" }),
      noCounter,
      "a",
      "shoot1-4000x3000-20210506-CamX-4000",
    ],
    ["template date format", rule("template", { pattern: "{date}", dateFormat: "YYYY_MM_DD" }), noCounter, "a", "2024_03_09"],
  ])("%s", (_label, r, ctx, stem, expected) => {
    expect(applyRule(r, stem, "jpg", FACTS, ctx).stem).toBe(expected);
  });

  test.each([
    ["lower", "normalize-jpg", "JPEG", "jpg"],
    ["custom on a name without one", "replace", "", "png"],
  ])("extension %s", (_label, mode, ext, expected) => {
    expect(applyRule(rule("extension", { mode: mode as "replace", customExt: " ..png " }), "a", ext, FACTS, noCounter).ext).toBe(expected);
  });

  test.each([
    ["title", "hello wOrld__x-y", "Hello WOrld__X-Y"],
    ["snake", "myPhoto 2024-Final", "my_photo_2024_final"],
    ["kebab", "  My__Photo  ", "my-photo"],
    ["camel", "my-photo final", "myPhotoFinal"],
    ["camel", "___", "___"],
    ["snake", "___", "___"],
  ])("case %s of %j", (mode, stem, expected) => {
    expect(convertCase(stem, mode as "title")).toBe(expected);
  });

  test("counter formatting", () => {
    expect(formatCounter(1, 1, 2, 0)).toBe("01");
    expect(formatCounter(-3, 1, 3, 1)).toBe("-002");
    expect(formatCounter("x", 0, 20, 2)).toBe("00000003");
  });
});

describe("the preview", () => {
  test("counters per folder skip unchecked and manual rows", () => {
    const items = [
      item("/p/A/x.jpg"),
      item("/p/A/y.jpg", { checked: false }),
      item("/p/A/z.jpg"),
      item("/p/B/u.jpg", { manualName: "keep.jpg" }),
      item("/p/B/v.jpg"),
    ];
    const perFolder = rule("template", { pattern: "{folder}_{index}", resetPerFolder: true });
    expect(names(preview(items, [perFolder]))).toEqual(["A_01.jpg", "y.jpg", "A_02.jpg", "keep.jpg", "B_01.jpg"]);
    const running = rule("template", { pattern: "{folder}_{index}" });
    expect(names(preview(items, [running]))).toEqual(["A_01.jpg", "y.jpg", "A_02.jpg", "keep.jpg", "B_03.jpg"]);
  });

  test("a name moving along a chain is vacated in place, not when copying", () => {
    const items = [item("/d/a.jpg"), item("/d/b.jpg")];
    const manual = (n: string) => ({ manualName: n });
    const chain = [item("/d/a.jpg", manual("b.jpg")), item("/d/b.jpg", manual("c.jpg"))];
    expect(statuses(preview(chain, [], { policy: "abort" }))).toEqual(["ready", "ready"]);
    const swap = [item("/d/a.jpg", manual("b.jpg")), item("/d/b.jpg", manual("a.jpg"))];
    expect(statuses(preview(swap, [], { policy: "abort" }))).toEqual(["ready", "ready"]);
    const copy = preview([item("/d/a.jpg", manual("b.jpg"))], [], {
      mode: "copy",
      outputDir: "/out",
      policy: "abort",
      listing: { "/d": ["a.jpg", "b.jpg"], "/out": ["B.JPG"] },
    });
    expect(copy.previews[0]).toMatchObject({ status: "conflict", issues: ["exists-on-disk"], targetPath: "/out/b.jpg" });
    expect(items.length).toBe(2);
  });

  test.each([
    ["autoSuffix", ["x.jpg", "x_1.jpg", "x_2.jpg"], ["ready", "auto-resolved", "auto-resolved"], 3],
    ["skip", ["x.jpg", "x.jpg", "x.jpg"], ["conflict", "conflict", "conflict"], 0],
    ["abort", ["x.jpg", "x.jpg", "x.jpg"], ["conflict", "conflict", "conflict"], 0],
  ])("three files becoming x.jpg under %s", (policy, expectedNames, expectedStatuses, willRename) => {
    const items = ["a", "b", "c"].map((n) => item(`/d/${n}.jpg`));
    const r = preview(items, [rule("template", { pattern: "x" })], { policy: policy as "skip" });
    expect(names(r)).toEqual(expectedNames);
    expect(statuses(r)).toEqual(expectedStatuses);
    expect(r.summary.willRename).toBe(willRename);
  });

  test("under skip, a name whose file stays is no free name", () => {
    // b cannot take z (on disk), so b stays and a cannot take b.
    const items = [item("/d/a.jpg", { manualName: "b.jpg" }), item("/d/b.jpg", { manualName: "z.jpg" })];
    const r = preview(items, [], { policy: "skip", listing: { "/d": ["a.jpg", "b.jpg", "Z.jpg"] } });
    expect(statuses(r)).toEqual(["conflict", "conflict"]);
  });

  test("issues, warnings and errors", () => {
    const items = [
      item("/d/IMG_1.JPEG"),
      item("/d/p.jpg", { manualName: "a:b.jpg" }),
      item("/d/q.jpg", { manualName: "é".repeat(86) + ".jpg" }),
      item("/d/r.jpg", { manualName: ".r.jpg" }),
      item("/d/s.jpg", { manualName: "s.png" }),
      item("/d/t.jpg", { manualName: "U.jpg" }),
    ];
    const r = preview(items, [rule("extension", { mode: "normalize-jpg" })], { listing: { "/d": ["IMG_1.JPEG", "t.jpg", "u.JPG"] } });
    expect(r.previews.map((p) => [p.newName, p.status, p.issues.join(",")])).toEqual([
      ["IMG_1.jpg", "ready", ""],
      ["a:b.jpg", "error", "invalid-char"],
      ["é".repeat(86) + ".jpg", "ready", ""],
      [".r.jpg", "warning", "hidden"],
      ["s.png", "warning", "ext-changed"],
      ["U_1.jpg", "auto-resolved", "auto-suffixed"],
    ]);
    expect(preview([item("/d/q.jpg", { manualName: "é".repeat(127) + ".jpg" })], []).previews[0].issues).toEqual(["too-long"]);
  });

  test("a pattern that does not compile is reported and does nothing", () => {
    const bad = rule("replace", { find: "(", useRegex: true });
    const r = preview([item("/d/a.jpg")], [bad]);
    expect(Object.keys(r.summary.ruleErrors)).toEqual([bad.id]);
    expect(r.previews[0].status).toBe("unchanged");
  });

  test("the diff marks what was added", () => {
    const r = preview([item("/d/photo.jpg")], [rule("add", { text: "_big", position: "suffix" })]);
    expect(r.previews[0].diffNew).toEqual([
      { text: "photo", kind: "same" },
      { text: "_big", kind: "added" },
      { text: ".jpg", kind: "same" },
    ]);
  });

  test("built-in presets", () => {
    const web = BUILT_IN_PRESETS.find((p) => p.id === "builtin-web")!.rules.map(fromStored);
    expect(names(preview([item("/d/My Photo (1).JPEG")], web))).toEqual(["my-photo-1.jpg"]);
    const seq = BUILT_IN_PRESETS.find((p) => p.id === "builtin-sequence")!.rules.map(fromStored);
    expect(names(preview([item("/d/b.PNG"), item("/d/a.png")], seq))).toEqual(["001.png", "002.png"]);
  });
});

describe("stored presets", () => {
  test("entries without an id, a name or a rule list are dropped; unreadable JSON is no list", async () => {
    const store = new Map<string, string>();
    (globalThis as { window?: unknown }).window = {
      localStorage: { getItem: (k: string) => store.get(k) ?? null, setItem: (k: string, v: string) => store.set(k, v) },
    };
    try {
      const { readPresets } = await import("../src/workspaces/rename/items");
      store.set(
        "velmora-rename-presets",
        JSON.stringify([
          { id: "p1", name: "Mine", rules: [{ type: "case", enabled: true, mode: "upper" }, { type: "bogus" }] },
          { id: 2, name: "x", rules: [] },
          { id: "p3", rules: [] },
          { id: "p4", name: "y", rules: {} },
        ]),
      );
      const presets = readPresets();
      expect(presets.map((p) => p.id)).toEqual(["p1"]);
      const rules = presets[0].rules.map(fromStored);
      expect(names(preview([item("/d/a b.jpg")], rules))).toEqual(["A B.jpg"]);
      store.set("velmora-rename-presets", "{not json");
      expect(readPresets()).toEqual([]);
    } finally {
      delete (globalThis as { window?: unknown }).window;
    }
  });
});

describe("reordering", () => {
  test.each([
    ["down past one row", "a", 2, ["b", "a", "c"]],
    ["to the end", "a", 3, ["b", "c", "a"]],
    ["up to the top", "c", 0, ["c", "a", "b"]],
    ["onto its own place", "b", 1, ["a", "b", "c"]],
  ])("%s", async (_label, id, to, expected) => {
    (globalThis as { window?: unknown }).window = {};
    try {
      const { moveItem } = await import("../src/workspaces/rename/items");
      const list = ["a", "b", "c"].map((n) => ({ id: n }) as never);
      expect(moveItem(list, id, to).map((i: { id: string }) => i.id)).toEqual(expected);
    } finally {
      delete (globalThis as { window?: unknown }).window;
    }
  });
});
