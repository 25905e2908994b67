// Turkish texts of the mockup namespace file (see ../en/mockup.ts).
import type { Translation } from "../en";
import type { mockup as english } from "../en/mockup";

export const mockup: Translation<typeof english> = {
  "mockup.catalog.updatedToast": "Cihaz kataloğu v{version} sürümüne güncellendi",
  "mockup.catalog.upToDateToast": "Cihaz kataloğu zaten güncel",
};
