// Thai texts of the mockup namespace file (see ../en/mockup.ts).
import type { Translation } from "../en";
import type { mockup as english } from "../en/mockup";

export const mockup: Translation<typeof english> = {
  "mockup.catalog.updatedToast": "อัปเดตแค็ตตาล็อกอุปกรณ์เป็น v{version} แล้ว",
  "mockup.catalog.upToDateToast": "แค็ตตาล็อกอุปกรณ์เป็นเวอร์ชันล่าสุดแล้ว",
};
