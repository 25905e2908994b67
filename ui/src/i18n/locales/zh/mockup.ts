// Simplified Chinese texts of the mockup namespace file (see ../en/mockup.ts).
import type { Translation } from "../en";
import type { mockup as english } from "../en/mockup";

export const mockup: Translation<typeof english> = {
  "mockup.catalog.updatedToast": "设备目录已更新至 v{version}",
  "mockup.catalog.upToDateToast": "设备目录已是最新",
};
