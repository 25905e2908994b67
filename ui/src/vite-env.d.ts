/// <reference types="vite/client" />

interface ImportMetaEnv {
  readonly VITE_VELMORA_SITE_URL?: string;
  readonly VITE_VELMORA_MODELS_URL?: string;
}
