// Simplified Chinese.
import type { Messages } from "./en";
import { common } from "./zh/common";
import { autocrop } from "./zh/autocrop";
import { removebg } from "./zh/removebg";
import { upscale } from "./zh/upscale";
import { cutout } from "./zh/cutout";
import { eraser } from "./zh/eraser";
import { whitebg } from "./zh/whitebg";
import { outline } from "./zh/outline";
import { facemosaic } from "./zh/facemosaic";
import { compress } from "./zh/compress";
import { convert } from "./zh/convert";
import { exif } from "./zh/exif";
import { gif } from "./zh/gif";
import { problems } from "./zh/problems";
import { crop } from "./zh/crop";
import { mockup } from "./zh/mockup";
import { rename } from "./zh/rename";
import { shell } from "./zh/shell";
import { split } from "./zh/split";
import { vectorize } from "./zh/vectorize";
import { watermark } from "./zh/watermark";

const zh: Messages = {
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
import { rotate } from "./zh/rotate";
import { stitch } from "./zh/stitch";
import { pipeline } from "./zh/pipeline";
export default zh;
