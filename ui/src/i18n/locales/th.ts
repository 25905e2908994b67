// Thai.
import type { Messages } from "./en";
import { common } from "./th/common";
import { autocrop } from "./th/autocrop";
import { removebg } from "./th/removebg";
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
  ...vectorize,
  ...autocrop,
  ...removebg,
  ...facemosaic,
  ...gif,
  ...problems,
};
import { rotate } from "./th/rotate";
import { stitch } from "./th/stitch";
export default th;
