// A stand-in for the desktop shell's bridge, put where the page finds it (`window.__VELMORA__`)
// before a test imports the modules that read it when they load. It records what is sent and
// subscribed, and answers every command from `answer`.

export type Sent = { name: string; args: Record<string, unknown> };
export type Answer = (name: string, args: Record<string, unknown>) => Promise<unknown>;

// The shell's local-file address of a path.
export const assetAddress = (path: string) => `asset://localhost/${encodeURIComponent(path)}`;

export function fakeBridge(answer: Answer = async () => null, convertFileSrc: (path: string) => string = assetAddress) {
  const sent: Sent[] = [];
  const listens: string[] = [];
  const ends: string[] = [];
  const bridge = {
    invoke: (name: string, args: Record<string, unknown>) => {
      sent.push({ name, args });
      return answer(name, args);
    },
    listen: (name: string) => {
      listens.push(name);
      return Promise.resolve(() => void ends.push(name));
    },
    convertFileSrc,
  };
  return { bridge, sent, listens, ends };
}

// Puts `bridge` in the page; without one the page is a plain browser's.
export function installBridge(bridge?: object) {
  (globalThis as { window?: unknown }).window = bridge === undefined ? {} : { __VELMORA__: bridge };
}

// A fake bridge, installed.
export function stubBridge(answer?: Answer, convertFileSrc?: (path: string) => string) {
  const fake = fakeBridge(answer, convertFileSrc);
  installBridge(fake.bridge);
  return fake;
}

export function removeBridge() {
  delete (globalThis as { window?: unknown }).window;
}
