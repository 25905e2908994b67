import { afterEach, expect, test } from "vitest";
import { formatReleaseDate, releaseNotesFor, updateErrorText } from "../src/updates/releaseNotes";
import { downloadPercent, hasAvailableUpdate, shownPercent } from "../src/updates/UpdateProvider";

const notes = JSON.stringify({ en: "- Faster exports\nFixes", zh: "• 导出更快" });

test.each([
  ["a Chinese reader gets the Chinese notes", notes, "zh", [{ kind: "bullet", text: "导出更快" }]],
  [
    "a French reader gets the English ones",
    notes,
    "fr",
    [
      { kind: "bullet", text: "Faster exports" },
      { kind: "paragraph", text: "Fixes" },
    ],
  ],
  ["without English, the first text there is", JSON.stringify({ de: " ", ja: "速い" }), "fr", [{ kind: "paragraph", text: "速い" }]],
  [
    "plain text, blank lines dropped",
    "  * One\n\n  Two  \n-Three",
    "en",
    [
      { kind: "bullet", text: "One" },
      { kind: "paragraph", text: "Two" },
      { kind: "paragraph", text: "-Three" },
    ],
  ],
  ["braces that are not JSON are text", "{not json}", "en", [{ kind: "paragraph", text: "{not json}" }]],
  ["nothing", null, "en", []],
] as const)("release notes: %s", (_what, raw, locale, expected) => {
  expect(releaseNotesFor(raw, locale)).toEqual(expected);
});

test("a download under way never shows 100 percent", () => {
  expect([downloadPercent(0, null), downloadPercent(50, 100), downloadPercent(100, 100), downloadPercent(120, 100)]).toEqual([
    0, 50, 99.9, 99.9,
  ]);
  // Rounded for the dialog and the rail: the cap must survive rounding.
  expect([0.4, 49.5, 98.4, 99.5, 99.9, 100].map(shownPercent)).toEqual([0, 50, 98, 99, 99, 100]);
});

test.each([
  ["available", null, true],
  ["downloading", null, true],
  ["ready", null, true],
  ["installing", null, true],
  ["error", "download", true],
  ["error", "install", true],
  ["error", "check", false],
  ["upToDate", null, false],
  ["idle", null, false],
] as const)("an update is offered while %s (%s): %s", (status, errorPhase, expected) => {
  expect(hasAvailableUpdate({ status, errorPhase, updateInfo: { currentVersion: "1", version: "2", date: null, rawBody: null } })).toBe(
    expected,
  );
  expect(hasAvailableUpdate({ status, errorPhase, updateInfo: null })).toBe(false);
});

test("texts of updater failures and dates", () => {
  expect([
    updateErrorText(new Error("  signature mismatch ")),
    updateErrorText(" timed out "),
    updateErrorText(new Error(" ")),
    updateErrorText(undefined),
  ]).toEqual(["signature mismatch", "timed out", "Error:  ", "Unknown error"]);
  expect(formatReleaseDate("not a date", "en")).toBeNull();
});

const zone = process.env.TZ;
afterEach(() => {
  if (zone === undefined) delete process.env.TZ;
  else process.env.TZ = zone;
});

test.each([
  ["America/Los_Angeles", "2026-01-31T00:00:00Z"],
  ["America/Los_Angeles", "2026-01-31"],
  ["Pacific/Kiritimati", "2026-01-31T23:00:00Z"],
])("in %s, a release dated %s shows the feed's day", (timeZone, date) => {
  process.env.TZ = timeZone;
  expect(formatReleaseDate(date, "en")).toBe("Jan 31, 2026");
});
