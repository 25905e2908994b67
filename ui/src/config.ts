// Settings of the interface, fixed at build time.

// The product's web site; documentation, feedback and the update fall-back live under it.
export const SITE_URL: string = import.meta.env.VITE_VELMORA_SITE_URL ?? "https://velmora.app";

// The model download server named in the built-in model list (shown nowhere).
export const MODELS_URL: string = import.meta.env.VITE_VELMORA_MODELS_URL ?? "https://downloads.velmora.app";
