// Russian texts of the mockup namespace file (see ../en/mockup.ts).
import type { Translation } from "../en";
import type { mockup as english } from "../en/mockup";

export const mockup: Translation<typeof english> = {
  "mockup.catalog.updatedToast": "Каталог устройств обновлён до v{version}",
  "mockup.catalog.upToDateToast": "Каталог устройств уже актуален",
};
