// Spanish.
import type { Messages } from "./en";
import { common } from "./es/common";
import { autocrop } from "./es/autocrop";
import { removebg } from "./es/removebg";
import { upscale } from "./es/upscale";
import { cutout } from "./es/cutout";
import { eraser } from "./es/eraser";
import { whitebg } from "./es/whitebg";
import { outline } from "./es/outline";
import { facemosaic } from "./es/facemosaic";
import { compress } from "./es/compress";
import { convert } from "./es/convert";
import { exif } from "./es/exif";
import { gif } from "./es/gif";
import { problems } from "./es/problems";
import { crop } from "./es/crop";
import { mockup } from "./es/mockup";
import { rename } from "./es/rename";
import { shell } from "./es/shell";
import { split } from "./es/split";
import { vectorize } from "./es/vectorize";
import { watermark } from "./es/watermark";

const es: Messages = {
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
import { rotate } from "./es/rotate";
import { stitch } from "./es/stitch";
import { pipeline } from "./es/pipeline";
export default es;
