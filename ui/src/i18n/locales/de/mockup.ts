// German texts of the mockup namespace file (see ../en/mockup.ts).
import type { Translation } from "../en";
import type { mockup as english } from "../en/mockup";

export const mockup: Translation<typeof english> = {
  "mockup.catalog.updatedToast": "Gerätekatalog auf v{version} aktualisiert",
  "mockup.catalog.upToDateToast": "Gerätekatalog ist bereits aktuell",
};
