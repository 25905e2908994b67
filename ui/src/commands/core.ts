// The one road between the interface and the back end: sending a command, subscribing to an
// event, and the four kinds of wrapper built on them. Desktop mode is decided once, when this
// module loads: the shell's bridge is in the page or it is not (a plain browser previewing the
// same files).
import { bridge, type Unlisten } from "./bridge";

export type Args = Record<string, unknown>;

export const desktop: boolean = bridge !== undefined;

// Sends a command and answers what the back end answers. A failure rejects with the back end's
// text exactly as it came: nothing is wrapped, translated or retried.
export function sendCommand<T>(name: string, args: Args = {}): Promise<T> {
  if (!bridge) return Promise.reject(new Error(`${name}: the desktop application is not attached`));
  return bridge.invoke<T>(name, args);
}

// The text of a rejection, whether the back end's string or an Error of this layer.
export function errorText(reason: unknown): string {
  if (typeof reason === "string") return reason;
  if (reason instanceof Error) return reason.message;
  if (reason && typeof reason === "object" && "message" in reason) return String((reason as { message: unknown }).message);
  return String(reason);
}

const noop: Unlisten = () => {};

// Subscribes to a back-end event; the handler gets its payload. The answer ends the
// subscription at once, even while the shell is still setting it up. Outside desktop mode, or
// when the subscription fails (logged with `failureText`), nothing is subscribed.
export function listenEvent<T>(name: string, handler: (payload: T) => void, failureText: string): Unlisten {
  if (!bridge) return noop;
  let ended = false;
  let unlisten: Unlisten | null = null;
  bridge.listen<T>(name, handler).then(
    (end) => {
      if (ended) end();
      else unlisten = end;
    },
    (error) => console.error(failureText, error),
  );
  return () => {
    if (ended) return;
    ended = true;
    unlisten?.();
  };
}

// Kind 1: outside desktop mode fails at once with its desktop-only text and sends nothing.
export function refusing<P extends unknown[], T>(name: string, desktopOnly: string, args: (...params: P) => Args) {
  return (...params: P): Promise<T> => (desktop ? sendCommand<T>(name, args(...params)) : Promise.reject(new Error(desktopOnly)));
}

// Kind 2: outside desktop mode answers a harmless value and sends nothing.
export function withFallback<P extends unknown[], T>(
  name: string,
  fallback: (...params: P) => T | Promise<T>,
  args: (...params: P) => Args,
) {
  return (...params: P): Promise<T> =>
    desktop ? sendCommand<T>(name, args(...params)) : Promise.resolve().then(() => fallback(...params));
}

// Kind 3: never fails; a failure is logged as "<command> failed". Outside desktop mode it does
// nothing. `log` false ignores failures without a trace (preview clean-ups that may race).
export function quiet<P extends unknown[]>(name: string, args: (...params: P) => Args, log = true) {
  return async (...params: P): Promise<void> => {
    if (!desktop) return;
    try {
      await sendCommand(name, args(...params));
    } catch (error) {
      if (log) console.error(`${name} failed`, error);
    }
  };
}

// Kind 4: sends in every mode; outside desktop mode the call fails.
export function plain<P extends unknown[], T>(name: string, args: (...params: P) => Args) {
  return (...params: P): Promise<T> => sendCommand<T>(name, args(...params));
}

export const none = (): Args => ({});
