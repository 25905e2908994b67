// The catalog ids of the models the interface names itself, each spelt once.
export const BIREFNET_MODEL_ID = "remove-bg-birefnet-lite-fp16";
export const UPSCALE_MODEL_ID = "upscale-nomos-webphoto-realplksr-fp16";
