// The keyboard of a group of radio buttons: the group is one Tab stop (its checked button, else
// its first enabled one) and the arrow keys, Home and End move the choice within it. A grid of
// `columns` moves by rows on Up and Down.
import type { KeyboardEvent } from "react";

// The tab index of option `index` when `checked` is the index of the checked one (-1: none) and
// `enabled` tells which can be chosen.
export function radioTabIndex(index: number, checked: number, enabled: (i: number) => boolean): 0 | -1 {
  const stop = checked >= 0 && enabled(checked) ? checked : firstEnabled(enabled, index + 1);
  return index === stop ? 0 : -1;
}

function firstEnabled(enabled: (i: number) => boolean, upTo: number): number {
  for (let i = 0; i < upTo; i++) if (enabled(i)) return i;
  return -1;
}

const STEPS: Record<string, (columns: number) => number> = {
  ArrowLeft: () => -1,
  ArrowRight: () => 1,
  ArrowUp: (columns) => -(columns || 1),
  ArrowDown: (columns) => columns || 1,
};

// Moves to the next radio of the group in the key's direction (round the ends; a grid stays in
// its column), focuses it and chooses it through its own click handler.
export function onRadioGroupKeyDown(event: KeyboardEvent<HTMLElement>, columns = 0): void {
  if (event.altKey || event.ctrlKey || event.metaKey) return;
  const radios = [...event.currentTarget.querySelectorAll<HTMLElement>('[role="radio"]')];
  const enabled = radios.filter((radio) => !(radio as HTMLButtonElement).disabled && radio.getAttribute("aria-disabled") !== "true");
  const from = radios.indexOf((event.target as Element).closest<HTMLElement>('[role="radio"]')!);
  if (from < 0 || enabled.length === 0) return;
  let to: number;
  if (event.key === "Home") to = radios.indexOf(enabled[0]);
  else if (event.key === "End") to = radios.indexOf(enabled[enabled.length - 1]);
  else if (STEPS[event.key]) {
    const step = STEPS[event.key](columns);
    to = from;
    for (let tries = 0; tries < radios.length; tries++) {
      to = (to + step + radios.length) % radios.length;
      if (enabled.includes(radios[to])) break;
    }
  } else return;
  event.preventDefault();
  if (to === from) return;
  radios[to].focus();
  radios[to].click();
}
