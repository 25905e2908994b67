// Japanese texts of the mockup namespace file (see ../en/mockup.ts).
import type { Translation } from "../en";
import type { mockup as english } from "../en/mockup";

export const mockup: Translation<typeof english> = {
  "mockup.catalog.updatedToast": "デバイスカタログを v{version} に更新しました",
  "mockup.catalog.upToDateToast": "デバイスカタログは最新です",
};
