// Indonesian.
import type { Messages } from "./en";
import { common } from "./id/common";
import { autocrop } from "./id/autocrop";
import { removebg } from "./id/removebg";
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
  ...vectorize,
  ...autocrop,
  ...removebg,
  ...facemosaic,
  ...gif,
  ...problems,
};
import { rotate } from "./id/rotate";
import { stitch } from "./id/stitch";
export default id;
