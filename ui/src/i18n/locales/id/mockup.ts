// Indonesian texts of the mockup namespace file (see ../en/mockup.ts).
import type { Translation } from "../en";
import type { mockup as english } from "../en/mockup";

export const mockup: Translation<typeof english> = {
  "mockup.catalog.updatedToast": "Katalog perangkat diperbarui ke v{version}",
  "mockup.catalog.upToDateToast": "Katalog perangkat sudah terbaru",
};
