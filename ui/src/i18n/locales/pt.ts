// Brazilian Portuguese.
import type { Messages } from "./en";
import { common } from "./pt/common";
import { autocrop } from "./pt/autocrop";
import { removebg } from "./pt/removebg";
import { upscale } from "./pt/upscale";
import { cutout } from "./pt/cutout";
import { eraser } from "./pt/eraser";
import { whitebg } from "./pt/whitebg";
import { outline } from "./pt/outline";
import { facemosaic } from "./pt/facemosaic";
import { compress } from "./pt/compress";
import { convert } from "./pt/convert";
import { exif } from "./pt/exif";
import { gif } from "./pt/gif";
import { problems } from "./pt/problems";
import { crop } from "./pt/crop";
import { mockup } from "./pt/mockup";
import { rename } from "./pt/rename";
import { shell } from "./pt/shell";
import { split } from "./pt/split";
import { vectorize } from "./pt/vectorize";
import { watermark } from "./pt/watermark";

const pt: Messages = {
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
import { rotate } from "./pt/rotate";
import { stitch } from "./pt/stitch";
import { pipeline } from "./pt/pipeline";
export default pt;
