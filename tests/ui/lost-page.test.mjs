// When the page's web process ends under a test, the shell says so on stderr, the harness names it
// in every later failure of the file (a wait that runs out included), and marks the file for the
// test command (scripts/test runs such files once more, alone).
import { test, after } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdtempSync, readdirSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { startApp } from "./harness.mjs";

// This file's own mark goes to a folder of its own, not to the test command's.
const marks = mkdtempSync(join(tmpdir(), "velmora-lost-"));
process.env.VELMORA_UI_LOST = marks;
let app;
after(async () => {
  await app?.stop();
  rmSync(marks, { recursive: true, force: true });
});

// The web processes started for this app: the ones with its home folder.
const webProcesses = (home) =>
  execFileSync("pgrep", ["-f", "WebKitWebProcess"], { encoding: "utf8" })
    .split("\n")
    .filter(Boolean)
    .filter((pid) => {
      try {
        return readFileSync(`/proc/${pid}/environ`, "latin1").split("\0").includes(`HOME=${home}`);
      } catch {
        return false;
      }
    });

test("a page whose web process ends is named in later failures and marks its file", async () => {
  app = await startApp();
  assert.equal(await app.eval("return 1 + 1"), 2);
  const pids = webProcesses(app.home);
  assert.ok(pids.length > 0, "the page's web process");
  for (const pid of pids) process.kill(Number(pid), "SIGKILL");
  // The driver may refuse before the shell's line has come through: ask until it has.
  let last = "";
  for (const end = Date.now() + 10000; Date.now() < end && !/web process ended/.test(last); ) {
    last = await app.eval("return 1").then(() => "answered", (error) => error.message);
    await new Promise((r) => setTimeout(r, 100));
  }
  assert.match(last, /\(velmora: the page's web process ended \(crashed\)\)$/);
  // A wait that runs out says so too, not only what it waited for.
  await assert.rejects(app.click("#rail-home"), /timed out waiting for #rail-home: .*\(velmora: the page's web process ended \(crashed\)\)$/);
  assert.deepEqual(readdirSync(marks), ["lost-page.test.mjs"]);
});
