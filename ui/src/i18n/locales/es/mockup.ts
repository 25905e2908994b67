// Spanish texts of the mockup namespace file (see ../en/mockup.ts).
import type { Translation } from "../en";
import type { mockup as english } from "../en/mockup";

export const mockup: Translation<typeof english> = {
  "mockup.catalog.updatedToast": "Catálogo de dispositivos actualizado a v{version}",
  "mockup.catalog.upToDateToast": "El catálogo de dispositivos ya está al día",
};
