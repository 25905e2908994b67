// Vietnamese texts of the mockup namespace file (see ../en/mockup.ts).
import type { Translation } from "../en";
import type { mockup as english } from "../en/mockup";

export const mockup: Translation<typeof english> = {
  "mockup.catalog.updatedToast": "Đã cập nhật danh mục thiết bị lên v{version}",
  "mockup.catalog.upToDateToast": "Danh mục thiết bị đã là mới nhất",
};
