// Vietnamese.
import type { Messages } from "./en";
import { common } from "./vi/common";
import { autocrop } from "./vi/autocrop";
import { removebg } from "./vi/removebg";
import { upscale } from "./vi/upscale";
import { cutout } from "./vi/cutout";
import { eraser } from "./vi/eraser";
import { whitebg } from "./vi/whitebg";
import { outline } from "./vi/outline";
import { facemosaic } from "./vi/facemosaic";
import { compress } from "./vi/compress";
import { convert } from "./vi/convert";
import { exif } from "./vi/exif";
import { gif } from "./vi/gif";
import { problems } from "./vi/problems";
import { crop } from "./vi/crop";
import { mockup } from "./vi/mockup";
import { rename } from "./vi/rename";
import { shell } from "./vi/shell";
import { split } from "./vi/split";
import { vectorize } from "./vi/vectorize";
import { watermark } from "./vi/watermark";

const vi: Messages = {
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
import { rotate } from "./vi/rotate";
import { stitch } from "./vi/stitch";
import { pipeline } from "./vi/pipeline";
export default vi;
