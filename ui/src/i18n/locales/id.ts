// Indonesian.
import type { Messages } from "./en";
import { common } from "./id/common";
import { autocrop } from "./id/autocrop";
import { removebg } from "./id/removebg";
import { upscale } from "./id/upscale";
import { cutout } from "./id/cutout";
import { eraser } from "./id/eraser";
import { whitebg } from "./id/whitebg";
import { outline } from "./id/outline";
import { facemosaic } from "./id/facemosaic";
import { compress } from "./id/compress";
import { convert } from "./id/convert";
import { exif } from "./id/exif";
import { gif } from "./id/gif";
import { problems } from "./id/problems";
import { crop } from "./id/crop";
import { mockup } from "./id/mockup";
import { rename } from "./id/rename";
import { shell } from "./id/shell";
import { split } from "./id/split";
import { vectorize } from "./id/vectorize";
import { watermark } from "./id/watermark";

const id: Messages = {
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
import { rotate } from "./id/rotate";
import { stitch } from "./id/stitch";
import { pipeline } from "./id/pipeline";
export default id;
