// Korean texts of the mockup namespace file (see ../en/mockup.ts).
import type { Translation } from "../en";
import type { mockup as english } from "../en/mockup";

export const mockup: Translation<typeof english> = {
  "mockup.catalog.updatedToast": "기기 카탈로그를 v{version}(으)로 업데이트했습니다",
  "mockup.catalog.upToDateToast": "기기 카탈로그가 이미 최신입니다",
};
