// Japanese.
import type { Messages } from "./en";
import { common } from "./ja/common";
import { autocrop } from "./ja/autocrop";
import { removebg } from "./ja/removebg";
import { upscale } from "./ja/upscale";
import { cutout } from "./ja/cutout";
import { eraser } from "./ja/eraser";
import { whitebg } from "./ja/whitebg";
import { outline } from "./ja/outline";
import { facemosaic } from "./ja/facemosaic";
import { compress } from "./ja/compress";
import { convert } from "./ja/convert";
import { exif } from "./ja/exif";
import { gif } from "./ja/gif";
import { problems } from "./ja/problems";
import { crop } from "./ja/crop";
import { mockup } from "./ja/mockup";
import { rename } from "./ja/rename";
import { shell } from "./ja/shell";
import { split } from "./ja/split";
import { vectorize } from "./ja/vectorize";
import { watermark } from "./ja/watermark";

const ja: Messages = {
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
import { rotate } from "./ja/rotate";
import { stitch } from "./ja/stitch";
import { pipeline } from "./ja/pipeline";
export default ja;
