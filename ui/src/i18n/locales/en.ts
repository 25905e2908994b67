// English: the source language, built into the entry module. Every other language module
// carries exactly these keys.
import { common } from "./en/common";
import { autocrop } from "./en/autocrop";
import { removebg } from "./en/removebg";
import { upscale } from "./en/upscale";
import { cutout } from "./en/cutout";
import { eraser } from "./en/eraser";
import { whitebg } from "./en/whitebg";
import { outline } from "./en/outline";
import { facemosaic } from "./en/facemosaic";
import { compress } from "./en/compress";
import { convert } from "./en/convert";
import { exif } from "./en/exif";
import { gif } from "./en/gif";
import { problems } from "./en/problems";
import { crop } from "./en/crop";
import { mockup } from "./en/mockup";
import { rename } from "./en/rename";
import { shell } from "./en/shell";
import { split } from "./en/split";
import { vectorize } from "./en/vectorize";
import { watermark } from "./en/watermark";

export const en = {
  ...shell,
  ...common,
  ...compress,
  ...exif,
  ...mockup,
  ...rename,
  ...crop,
  ...convert,
  ...rotate,
  ...watermark,
  ...split,
  ...stitch,
  ...pipeline,
  ...vectorize,
  ...autocrop,
  ...removebg,
  ...upscale,
  ...cutout,
  ...eraser,
  ...whitebg,
  ...outline,
  ...facemosaic,
  ...gif,
  ...problems,
};
import { rotate } from "./en/rotate";
import { stitch } from "./en/stitch";
import { pipeline } from "./en/pipeline";

export type MessageKey = keyof typeof en;
export type Messages = Record<MessageKey, string>;
// One namespace file of a translation: the same keys as the English file of that name.
export type Translation<English> = Record<keyof English, string>;
