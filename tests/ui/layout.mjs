// Layout measured in the page: what a user cannot read or reach in a part of the window.
//
// LAYOUT_PROBLEMS(css) walks the visible elements under `css` and names, by their text or label:
//  - "cut": text clipped by an ancestor that hides overflow (overflow, or paint containment)
//    and does not scroll, unless the element ends in an ellipsis and a title carries the
//    whole text;
//  - "spills": text that leaves its button, field or card;
//  - "squeezed": an element that hides overflow and is shorter than its content;
//  - "overlap": the text of two elements, or two controls, on top of each other;
//  - "juts": a control wider than the panel that scrolls it;
//  - "broken": a pixel size ("1280 × 1024") split over two lines.
// Decorative parts (aria-hidden, svg) are skipped; text, buttons, inputs and cards are not.
// Elements matching the selector `strict` count an ellipsis as a cut even with the whole text in
// a tooltip (a tool's name must read whole).
export const LAYOUT_PROBLEMS = `const css = arguments[0], strict = typeof arguments[1] === "string" ? arguments[1] : null;
  const root = document.querySelector(css);
  if (!root) return ["missing: " + css];
  const out = new Set();
  const CONTROL = "button, input, select, textarea, [role=combobox], [role=radio], [role=tab], [role=switch], [role=slider], a[href], .chip";
  const BOX = CONTROL + ", [data-card], .item-card, .sidebar-row, .batch-row, .pipeline-card, .mosaic-card";
  const visible = (e) => { const r = e.getBoundingClientRect(); return r.width > 0 && r.height > 0 && !e.closest("[hidden], [aria-hidden=true], svg") && getComputedStyle(e).visibility !== "hidden"; };
  const name = (e) => (e.getAttribute("aria-label") || e.textContent || e.getAttribute("placeholder") || e.tagName).trim().replace(/\\s+/g, " ").slice(0, 48);
  const clips = (s) => s.overflowX !== "visible" || s.overflowY !== "visible" || /paint|strict|content/.test(s.contain);
  const scrolls = (s) => /auto|scroll/.test(s.overflowX + s.overflowY);
  const ellipsed = (e) => { if (strict && e.closest(strict)) return false; for (let a = e; a && a !== root.parentElement; a = a.parentElement) {
      const st = getComputedStyle(a);
      if (st.textOverflow === "ellipsis" || (st.webkitLineClamp !== "none" && st.webkitLineClamp !== "")) { const t = [a.closest("[title]")?.getAttribute("title"), a.closest("[data-tip]")?.dataset.tip, a.getAttribute("aria-label")].join(" ");
        return t.replace(/\\s+/g, " ").includes(e.textContent.trim().replace(/\\s+/g, " ").slice(0, 40)); } } return false; };
  // The part of a box that e and its clipping ancestors let through, null when none: what can overlap.
  const shown = (e, box) => {
    const seen = { left: box.left, right: box.right, top: box.top, bottom: box.bottom };
    for (let a = e; a && a !== document.body; a = a.parentElement) {
      if (!clips(getComputedStyle(a))) continue;
      const b = a.getBoundingClientRect();
      seen.left = Math.max(seen.left, b.left); seen.right = Math.min(seen.right, b.right); seen.top = Math.max(seen.top, b.top); seen.bottom = Math.min(seen.bottom, b.bottom);
    }
    return seen.right - seen.left > 1 && seen.bottom - seen.top > 1 ? seen : null;
  };
  const texts = [];
  const walker = document.createTreeWalker(root, NodeFilter.SHOW_TEXT);
  for (let n = walker.nextNode(); n; n = walker.nextNode()) {
    if (!n.textContent.trim()) continue;
    const e = n.parentElement;
    if (!visible(e) || e.closest("script, style, option, .sr-only, [data-layout-skip]")) continue;
    const range = document.createRange(); range.selectNodeContents(n);
    const rects = [...range.getClientRects()].filter((r) => r.width > 0.5);
    if (!rects.length) continue;
    const r = { left: Math.min(...rects.map((q) => q.left)), right: Math.max(...rects.map((q) => q.right)), top: Math.min(...rects.map((q) => q.top)), bottom: Math.max(...rects.map((q) => q.bottom)) };
    const seen = shown(e, r);
    if (seen) texts.push({ e, r: seen, text: n.textContent.trim().slice(0, 48) });
    let scrolled = false;
    for (let a = e; a && a !== document.body; a = a.parentElement) {
      const s = getComputedStyle(a);
      if (scrolls(s) && (a.scrollHeight > a.clientHeight + 1 || a.scrollWidth > a.clientWidth + 1)) { scrolled = true; break; }
      if (a !== e && a.matches(BOX) && !scrolled) {
        const b = a.getBoundingClientRect();
        if (r.left < b.left - 1 || r.right > b.right + 1 || r.top < b.top - 1 || r.bottom > b.bottom + 1) {
          if (!ellipsed(e)) out.add((clips(s) ? "cut: " : "spills: ") + n.textContent.trim().slice(0, 48));
          break;
        }
      }
      if (clips(s) && (a === e ? (e.scrollWidth > e.clientWidth + 1 || e.scrollHeight > e.clientHeight + 1) : true)) {
        const b = a.getBoundingClientRect();
        const pad = a === e ? 0 : 1;
        if (r.left < b.left - 1 - pad || r.right > b.right + 1 + pad || r.top < b.top - 1 - pad || r.bottom > b.bottom + 1 + pad) {
          if (!ellipsed(e)) out.add("cut: " + n.textContent.trim().slice(0, 48));
          break;
        }
      }
    }
  }
  // Each pixel size on one line: the rectangles of its characters share one top.
  const all = []; const tw = document.createTreeWalker(root, NodeFilter.SHOW_TEXT);
  for (let n = tw.nextNode(); n; n = tw.nextNode()) if (visible(n.parentElement)) all.push(n);
  // A size within one text node: the nodes are joined with a character no size holds.
  const joined = all.map((n) => n.textContent).join("|");
  const at = (i) => { for (const n of all) { if (i <= n.textContent.length) return [n, i]; i -= n.textContent.length + 1; } return null; };
  for (const m of joined.matchAll(/\\d+ × \\d+/g)) {
    const [a, ai] = at(m.index), [b, bi] = at(m.index + m[0].length);
    const range = document.createRange(); range.setStart(a, ai); range.setEnd(b, bi);
    const tops = new Set([...range.getClientRects()].filter((q) => q.width > 0.5).map((q) => Math.round(q.top)));
    if (tops.size > 1) out.add("broken: " + m[0]);
  }
  for (const e of root.querySelectorAll("*")) {
    if (!visible(e)) continue;
    const s = getComputedStyle(e);
    const clamped = s.webkitLineClamp !== "none" && s.webkitLineClamp !== "" && (e.getAttribute("title") ?? "").includes(e.textContent.trim()) && !(strict && e.matches(strict));
    if (clips(s) && !scrolls(s) && !clamped && e.scrollHeight > e.clientHeight + 2 && e.matches(BOX + ", .item-card-info, [class*=row], [class*=card]")) out.add("squeezed: " + name(e) + " (" + e.clientHeight + " px for " + e.scrollHeight + ")");
    const across = /flex/.test(s.display) && !/column/.test(s.flexDirection) && e.scrollHeight <= e.clientHeight + 1; // a strip that scrolls sideways
    if (/auto|scroll/.test(s.overflowY) && s.overflowX !== "visible" && !across && e.scrollWidth > e.clientWidth + 1) {
      // A panel that scrolls down: something inside is wider than it.
      const wide = [...e.querySelectorAll(CONTROL + ", *")].find((c) => visible(c) && c.getBoundingClientRect().right > e.getBoundingClientRect().right + 1);
      out.add("juts: " + (wide ? name(wide) : name(e)));
    }
  }
  // Parts laid over others on purpose (floating bars, badges on a picture) are their own layer.
  const layer = (e) => { for (let a = e; a && a !== root; a = a.parentElement) if (/absolute|fixed|sticky/.test(getComputedStyle(a).position)) return a; return root; };
  const controls = [...root.querySelectorAll(CONTROL)].filter(visible).map((e) => ({ e, r: shown(e.parentElement, e.getBoundingClientRect()) })).filter((c) => c.r);
  const hit = (a, b) => Math.min(a.right, b.right) - Math.max(a.left, b.left) > 1 && Math.min(a.bottom, b.bottom) - Math.max(a.top, b.top) > 1;
  for (let i = 0; i < controls.length; i++) for (let j = i + 1; j < controls.length; j++) {
    const a = controls[i], b = controls[j];
    if (a.e.contains(b.e) || b.e.contains(a.e) || !hit(a.r, b.r)) continue;
    if (layer(a.e) !== layer(b.e)) continue;
    out.add("overlap: " + name(a.e) + " / " + name(b.e));
  }
  for (let i = 0; i < texts.length; i++) for (let j = i + 1; j < texts.length; j++) {
    const a = texts[i], b = texts[j];
    if (a.e === b.e || !hit(a.r, b.r) || layer(a.e) !== layer(b.e)) continue;
    out.add("overlap: " + a.text + " / " + b.text);
  }
  return [...out];`;

// The toasts' places once they stopped moving (their entrance, the stack making room), or none
// left: true when what UNDER_TOASTS measures is final.
export const TOASTS_SETTLED = `const shown = () => JSON.stringify([...document.querySelectorAll("[data-sonner-toast]")]
    .map((t) => [getComputedStyle(t).opacity, t.getBoundingClientRect()]));
  const now = shown();
  if (now === "[]") return true;
  await new Promise((r) => setTimeout(r, 150));
  return now === shown() && [...document.querySelectorAll("[data-sonner-toast]")].some((t) => getComputedStyle(t).opacity === "1");`;

// The controls (buttons, fields, cards) under the toasts now shown, by their text or label.
export const UNDER_TOASTS = `const toasts = [...document.querySelectorAll("[data-sonner-toast]")]
    .filter((t) => getComputedStyle(t).opacity === "1").map((t) => t.getBoundingClientRect());
  const out = [];
  for (const e of document.querySelectorAll("button, input, select, textarea, [role=combobox], [role=slider], .item-card, .tool-card")) {
    if (e.closest("[data-sonner-toaster], [hidden], [aria-hidden=true]")) continue;
    const b = e.getBoundingClientRect();
    const r = { left: b.left, right: b.right, top: b.top, bottom: b.bottom };
    for (let a = e.parentElement; a && a !== document.body; a = a.parentElement) {
      const s = getComputedStyle(a);
      if (s.overflowX === "visible" && s.overflowY === "visible") continue;
      const c = a.getBoundingClientRect();
      r.left = Math.max(r.left, c.left); r.right = Math.min(r.right, c.right); r.top = Math.max(r.top, c.top); r.bottom = Math.min(r.bottom, c.bottom);
    }
    if (r.right - r.left <= 0 || r.bottom - r.top <= 0) continue;
    if (toasts.some((t) => Math.min(t.right, r.right) - Math.max(t.left, r.left) > 0 && Math.min(t.bottom, r.bottom) - Math.max(t.top, r.top) > 0))
      out.push((e.getAttribute("aria-label") || e.textContent || e.tagName).trim().slice(0, 40));
  }
  return out;`;
