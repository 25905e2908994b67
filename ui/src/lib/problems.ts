// What kind of trouble a back-end text tells of, so the interface can say what to do in plain
// words above it. The texts are the back end's own: its HTTP layer's "network request failed",
// the device-frame sync's "Network error", a device asset that got no answer, and the
// decoders' words for broken data.

// A device asset that got no answer names its file and the transfer library's words after a
// colon; one the server refused names its HTTP status instead.
const NETWORK = /network request failed|network error|^failed downloading device asset \S+: |couldn't connect|could not resolve/i;
const DAMAGED = /corrupt|truncated|incomplete image|unexpected end of file|premature end/i;

export const isNetworkFailure = (text: string | null | undefined): boolean => !!text && NETWORK.test(text);

export const isDamagedFile = (text: string | null | undefined): boolean => !!text && DAMAGED.test(text);
