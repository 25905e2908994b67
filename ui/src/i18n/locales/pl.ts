// Polish.
import type { Messages } from "./en";
import { common } from "./pl/common";
import { autocrop } from "./pl/autocrop";
import { removebg } from "./pl/removebg";
import { upscale } from "./pl/upscale";
import { cutout } from "./pl/cutout";
import { eraser } from "./pl/eraser";
import { whitebg } from "./pl/whitebg";
import { outline } from "./pl/outline";
import { facemosaic } from "./pl/facemosaic";
import { compress } from "./pl/compress";
import { convert } from "./pl/convert";
import { exif } from "./pl/exif";
import { gif } from "./pl/gif";
import { problems } from "./pl/problems";
import { crop } from "./pl/crop";
import { mockup } from "./pl/mockup";
import { rename } from "./pl/rename";
import { shell } from "./pl/shell";
import { split } from "./pl/split";
import { vectorize } from "./pl/vectorize";
import { watermark } from "./pl/watermark";

const pl: Messages = {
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
import { rotate } from "./pl/rotate";
import { stitch } from "./pl/stitch";
import { pipeline } from "./pl/pipeline";
export default pl;
