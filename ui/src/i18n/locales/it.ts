// Italian.
import type { Messages } from "./en";
import { common } from "./it/common";
import { autocrop } from "./it/autocrop";
import { removebg } from "./it/removebg";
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
  ...vectorize,
  ...autocrop,
  ...removebg,
  ...facemosaic,
  ...gif,
  ...problems,
};
import { rotate } from "./it/rotate";
import { stitch } from "./it/stitch";
export default it;
