// Pictures start loading a few per frame: a grid that shows fifty thumbnails at once would
// otherwise take in fifty image loads in one long stretch of the page's thread.
const PER_FRAME = 2;
const waiting: (() => void)[] = [];
let scheduled = false;

function flush() {
  scheduled = false;
  for (let started = 0; started < PER_FRAME && waiting.length > 0; started += 1) waiting.shift()!();
  if (waiting.length > 0) schedule();
}

function schedule() {
  if (scheduled) return;
  scheduled = true;
  requestAnimationFrame(flush);
}

// Runs `start` in a coming frame; the answer withdraws it if it has not run yet.
export function takeLoadSlot(start: () => void): () => void {
  waiting.push(start);
  schedule();
  return () => {
    const at = waiting.indexOf(start);
    if (at >= 0) waiting.splice(at, 1);
  };
}
