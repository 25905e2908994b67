// German.
import type { Messages } from "./en";
import { common } from "./de/common";
import { autocrop } from "./de/autocrop";
import { removebg } from "./de/removebg";
import { upscale } from "./de/upscale";
import { cutout } from "./de/cutout";
import { eraser } from "./de/eraser";
import { whitebg } from "./de/whitebg";
import { outline } from "./de/outline";
import { facemosaic } from "./de/facemosaic";
import { compress } from "./de/compress";
import { convert } from "./de/convert";
import { exif } from "./de/exif";
import { gif } from "./de/gif";
import { problems } from "./de/problems";
import { crop } from "./de/crop";
import { mockup } from "./de/mockup";
import { rename } from "./de/rename";
import { shell } from "./de/shell";
import { split } from "./de/split";
import { vectorize } from "./de/vectorize";
import { watermark } from "./de/watermark";

const de: Messages = {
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
import { rotate } from "./de/rotate";
import { stitch } from "./de/stitch";
import { pipeline } from "./de/pipeline";
export default de;
