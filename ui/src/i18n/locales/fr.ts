// French.
import type { Messages } from "./en";
import { common } from "./fr/common";
import { autocrop } from "./fr/autocrop";
import { removebg } from "./fr/removebg";
import { upscale } from "./fr/upscale";
import { cutout } from "./fr/cutout";
import { eraser } from "./fr/eraser";
import { whitebg } from "./fr/whitebg";
import { outline } from "./fr/outline";
import { facemosaic } from "./fr/facemosaic";
import { compress } from "./fr/compress";
import { convert } from "./fr/convert";
import { exif } from "./fr/exif";
import { gif } from "./fr/gif";
import { problems } from "./fr/problems";
import { crop } from "./fr/crop";
import { mockup } from "./fr/mockup";
import { rename } from "./fr/rename";
import { shell } from "./fr/shell";
import { split } from "./fr/split";
import { vectorize } from "./fr/vectorize";
import { watermark } from "./fr/watermark";

const fr: Messages = {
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
import { rotate } from "./fr/rotate";
import { stitch } from "./fr/stitch";
import { pipeline } from "./fr/pipeline";
export default fr;
