// Pointer events over an editing stage, in image pixels of a picture of width × height, sent once
// the picture has stopped moving (its box the same over two frames, running animations ended):
// positions read while the stage still fits the picture miss their targets.
const js = JSON.stringify;

// moves: [[type, x, y, buttons], ...]
export const stagePointer = (app, ws, moves, { width = 160, height = 120 } = {}) =>
  app.eval(
    `const frame = () => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));
     const box = () => JSON.stringify(document.querySelector(${js(`${ws} [data-testid="stage-image"]`)}).getBoundingClientRect());
     for (let last = "", tries = 0; tries < 100; ++tries) {
       await Promise.all(document.getAnimations().filter((a) => a.playState === "running" && a.effect?.getTiming().iterations !== Infinity)
         .map((a) => a.finished.catch(() => {})));
       const now = box();
       if (now === last && JSON.parse(now).width > 0) break;
       last = now;
       await frame();
     }
     const img = document.querySelector(${js(`${ws} [data-testid="stage-image"]`)}).getBoundingClientRect();
     const stage = document.querySelector(${js(`${ws} [data-testid="editing-stage"]`)});
     for (const [type, x, y, buttons] of ${js(moves)})
       stage.dispatchEvent(new PointerEvent(type, { bubbles: true, cancelable: true, pointerId: 3, pointerType: "mouse",
         isPrimary: true, button: 0, buttons, relatedTarget: type === "pointerout" ? document.body : null,
         clientX: img.left + (x * img.width) / ${width}, clientY: img.top + (y * img.height) / ${height} }));`,
  );
