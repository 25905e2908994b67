// Korean.
import type { Messages } from "./en";
import { common } from "./ko/common";
import { autocrop } from "./ko/autocrop";
import { removebg } from "./ko/removebg";
import { upscale } from "./ko/upscale";
import { cutout } from "./ko/cutout";
import { eraser } from "./ko/eraser";
import { whitebg } from "./ko/whitebg";
import { outline } from "./ko/outline";
import { facemosaic } from "./ko/facemosaic";
import { compress } from "./ko/compress";
import { convert } from "./ko/convert";
import { exif } from "./ko/exif";
import { gif } from "./ko/gif";
import { problems } from "./ko/problems";
import { crop } from "./ko/crop";
import { mockup } from "./ko/mockup";
import { rename } from "./ko/rename";
import { shell } from "./ko/shell";
import { split } from "./ko/split";
import { vectorize } from "./ko/vectorize";
import { watermark } from "./ko/watermark";

const ko: Messages = {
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
import { rotate } from "./ko/rotate";
import { stitch } from "./ko/stitch";
import { pipeline } from "./ko/pipeline";
export default ko;
