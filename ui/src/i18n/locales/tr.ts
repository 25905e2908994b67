// Turkish.
import type { Messages } from "./en";
import { common } from "./tr/common";
import { autocrop } from "./tr/autocrop";
import { removebg } from "./tr/removebg";
import { upscale } from "./tr/upscale";
import { cutout } from "./tr/cutout";
import { eraser } from "./tr/eraser";
import { whitebg } from "./tr/whitebg";
import { outline } from "./tr/outline";
import { facemosaic } from "./tr/facemosaic";
import { compress } from "./tr/compress";
import { convert } from "./tr/convert";
import { exif } from "./tr/exif";
import { gif } from "./tr/gif";
import { problems } from "./tr/problems";
import { crop } from "./tr/crop";
import { mockup } from "./tr/mockup";
import { rename } from "./tr/rename";
import { shell } from "./tr/shell";
import { split } from "./tr/split";
import { vectorize } from "./tr/vectorize";
import { watermark } from "./tr/watermark";

const tr: Messages = {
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
import { rotate } from "./tr/rotate";
import { stitch } from "./tr/stitch";
import { pipeline } from "./tr/pipeline";
export default tr;
