// Italian.
import type { Messages } from "./en";
import { common } from "./it/common";
import { autocrop } from "./it/autocrop";
import { removebg } from "./it/removebg";
import { upscale } from "./it/upscale";
import { cutout } from "./it/cutout";
import { eraser } from "./it/eraser";
import { whitebg } from "./it/whitebg";
import { outline } from "./it/outline";
import { facemosaic } from "./it/facemosaic";
import { compress } from "./it/compress";
import { convert } from "./it/convert";
import { exif } from "./it/exif";
import { gif } from "./it/gif";
import { problems } from "./it/problems";
import { crop } from "./it/crop";
import { mockup } from "./it/mockup";
import { rename } from "./it/rename";
import { shell } from "./it/shell";
import { split } from "./it/split";
import { vectorize } from "./it/vectorize";
import { watermark } from "./it/watermark";

const it: Messages = {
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
import { rotate } from "./it/rotate";
import { stitch } from "./it/stitch";
import { pipeline } from "./it/pipeline";
export default it;
