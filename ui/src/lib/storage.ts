// The interface's stored preferences, in the web view's local storage. Storage that cannot be
// read, a missing value or a value outside its set gives the default; a write that fails is
// skipped.

export function readStored(key: string): string | null {
  try {
    return window.localStorage.getItem(key);
  } catch {
    return null;
  }
}

export function writeStored(key: string, value: string): void {
  try {
    window.localStorage.setItem(key, value);
  } catch {
    // Full or unavailable storage only loses the preference.
  }
}

// A value from a fixed set of words.
export function readChoice<T extends string>(key: string, allowed: readonly T[], fallback: T): T {
  const value = readStored(key);
  return allowed.includes(value as T) ? (value as T) : fallback;
}

// "1" or "0".
export function readFlag(key: string, fallback: boolean): boolean {
  const value = readStored(key);
  return value === "1" ? true : value === "0" ? false : fallback;
}

export const writeFlag = (key: string, value: boolean): void => writeStored(key, value ? "1" : "0");
