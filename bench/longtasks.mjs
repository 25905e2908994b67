// Long tasks of the page, for a web view without a long-task observer: the page notes every
// stretch in which a zero-delay timer could not run, and the bench samples the CPU time of the
// web process's main thread meanwhile. A stretch counts as a long task when that thread was at
// work through it; one in which it waited (the X server, the software GL compositor) is a stall
// of the test machine's graphics, reported apart.
import { readFileSync, readdirSync } from "node:fs";

const TICK_MS = 10; // the kernel's clock ticks, as /proc reports CPU time

// The app's web process; of several (a spare one the engine keeps ready), the one that has
// worked most, which is the page's.
function webProcessOf(home) {
  let found = null;
  for (const entry of readdirSync("/proc")) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      if (readFileSync(`/proc/${entry}/comm`, "utf8").trim() !== "WebKitWebProces") continue;
      if (!readFileSync(`/proc/${entry}/environ`, "utf8").split("\0").includes(`HOME=${home}`)) continue;
      const ticks = cpuTicks(Number(entry));
      if (!found || ticks > found.ticks) found = { pid: Number(entry), ticks };
    } catch {}
  }
  if (!found) throw new Error("no web process of this app");
  return found.pid;
}

function cpuTicks(pid) {
  const stat = readFileSync(`/proc/${pid}/task/${pid}/stat`, "utf8");
  const fields = stat.slice(stat.lastIndexOf(")") + 2).split(" ");
  return Number(fields[11]) + Number(fields[12]); // utime and stime
}

export async function watchLongTasks(app) {
  let pid = webProcessOf(app.home);
  const samples = [];
  // A web process that has gone (the engine replaced it) is looked for again.
  const sample = () => {
    try {
      samples.push([performance.timeOrigin + performance.now(), cpuTicks(pid)]);
    } catch {
      try { pid = webProcessOf(app.home); } catch {}
    }
  };
  sample();
  const timer = setInterval(sample, 2);
  await app.eval(`const w = window.__longTasks = { gaps: [], stop: false };
    let last = performance.now();
    const tick = () => { const now = performance.now();
      if (now - last > 50) w.gaps.push([performance.timeOrigin + last, performance.timeOrigin + now]);
      last = now; if (!w.stop) setTimeout(tick, 0); };
    setTimeout(tick, 0);`);
  return {
    async stop() {
      const gaps = await app.eval(`const w = window.__longTasks; w.stop = true; return w.gaps;`);
      clearInterval(timer);
      sample();
      const ticksAt = (time) => {
        let found = samples[0][1];
        for (const [at, ticks] of samples) if (at <= time) found = ticks; else break;
        return found;
      };
      const measured = gaps.map(([start, end]) => {
        const ms = end - start;
        // The thread's CPU time over the stretch, widened by a tick for the clock's coarseness.
        const busyMs = Math.max(0, (ticksAt(end + TICK_MS) - ticksAt(start)) * TICK_MS - TICK_MS);
        return { ms: Math.round(ms), busyMs, working: busyMs >= 0.7 * ms, start };
      });
      const tasks = measured.filter((g) => g.working);
      return {
        longest: Math.max(0, ...tasks.map((g) => g.ms)),
        tasks,
        stalls: measured.filter((g) => !g.working && g.ms > 100),
      };
    },
  };
}
