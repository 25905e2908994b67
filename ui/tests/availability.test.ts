import { afterEach, describe, expect, test, vi } from "vitest";
import { TOOL_IDS } from "../src/shell/tools";
import { removeBridge, stubBridge } from "./bridge";

afterEach(removeBridge);

describe("which tools this build carries", () => {
  test("a tool is unavailable exactly when its command answers so; other answers and errors leave it available", async () => {
    vi.resetModules();
    const answers: Record<string, () => Promise<unknown>> = {
      cancel_upscale: () => Promise.reject("cancel_upscale is not available in this build"),
      cancel_remove_bg: () => Promise.resolve(false),
      cancel_outline: () => Promise.reject("missing field `requests`"),
    };
    stubBridge(
      (name) => (answers[name] ?? (() => Promise.reject(`${name} is not available in this build`)))(),
      (path) => path,
    );
    const { probeTools, isToolUnavailable, resetToolProbesForTests } = await import("../src/shell/availability");
    const everyScreen = new Set(TOOL_IDS);
    expect(isToolUnavailable("upscale")).toBe(false);
    await probeTools(undefined, everyScreen);
    expect(["upscale", "remove-bg", "outline", "eraser", "compress"].map(isToolUnavailable)).toEqual([true, false, false, true, false]);
    // A command that answers without a screen to run it still leaves the tool unavailable.
    resetToolProbesForTests();
    await probeTools(undefined, new Set(TOOL_IDS.filter((id) => id !== "outline")));
    expect(["remove-bg", "outline"].map(isToolUnavailable)).toEqual([false, true]);
  });

  test("outside the desktop every tool is shown", async () => {
    vi.resetModules();
    const { probeTools, isToolUnavailable } = await import("../src/shell/availability");
    await probeTools();
    expect(isToolUnavailable("upscale")).toBe(false);
  });
});
