// Vietnamese.
import type { Messages } from "./en";
import { common } from "./vi/common";
import { autocrop } from "./vi/autocrop";
import { removebg } from "./vi/removebg";
import { facemosaic } from "./vi/facemosaic";
import { compress } from "./vi/compress";
import { convert } from "./vi/convert";
import { exif } from "./vi/exif";
import { gif } from "./vi/gif";
import { problems } from "./vi/problems";
import { crop } from "./vi/crop";
import { mockup } from "./vi/mockup";
import { rename } from "./vi/rename";
import { shell } from "./vi/shell";
import { split } from "./vi/split";
import { vectorize } from "./vi/vectorize";
import { watermark } from "./vi/watermark";

const vi: Messages = {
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
  ...vectorize,
  ...autocrop,
  ...removebg,
  ...facemosaic,
  ...gif,
  ...problems,
};
import { rotate } from "./vi/rotate";
import { stitch } from "./vi/stitch";
export default vi;
