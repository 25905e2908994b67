// Thai.
import type { Messages } from "./en";
import { common } from "./th/common";
import { autocrop } from "./th/autocrop";
import { removebg } from "./th/removebg";
import { upscale } from "./th/upscale";
import { cutout } from "./th/cutout";
import { eraser } from "./th/eraser";
import { whitebg } from "./th/whitebg";
import { outline } from "./th/outline";
import { facemosaic } from "./th/facemosaic";
import { compress } from "./th/compress";
import { convert } from "./th/convert";
import { exif } from "./th/exif";
import { gif } from "./th/gif";
import { problems } from "./th/problems";
import { crop } from "./th/crop";
import { mockup } from "./th/mockup";
import { rename } from "./th/rename";
import { shell } from "./th/shell";
import { split } from "./th/split";
import { vectorize } from "./th/vectorize";
import { watermark } from "./th/watermark";

const th: Messages = {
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
import { rotate } from "./th/rotate";
import { stitch } from "./th/stitch";
import { pipeline } from "./th/pipeline";
export default th;
