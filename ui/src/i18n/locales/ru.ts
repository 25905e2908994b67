// Russian.
import type { Messages } from "./en";
import { common } from "./ru/common";
import { autocrop } from "./ru/autocrop";
import { removebg } from "./ru/removebg";
import { upscale } from "./ru/upscale";
import { cutout } from "./ru/cutout";
import { eraser } from "./ru/eraser";
import { whitebg } from "./ru/whitebg";
import { outline } from "./ru/outline";
import { facemosaic } from "./ru/facemosaic";
import { compress } from "./ru/compress";
import { convert } from "./ru/convert";
import { exif } from "./ru/exif";
import { gif } from "./ru/gif";
import { problems } from "./ru/problems";
import { crop } from "./ru/crop";
import { mockup } from "./ru/mockup";
import { rename } from "./ru/rename";
import { shell } from "./ru/shell";
import { split } from "./ru/split";
import { vectorize } from "./ru/vectorize";
import { watermark } from "./ru/watermark";

const ru: Messages = {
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
import { rotate } from "./ru/rotate";
import { stitch } from "./ru/stitch";
import { pipeline } from "./ru/pipeline";
export default ru;
