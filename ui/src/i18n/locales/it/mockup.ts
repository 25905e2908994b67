// Italian texts of the mockup namespace file (see ../en/mockup.ts).
import type { Translation } from "../en";
import type { mockup as english } from "../en/mockup";

export const mockup: Translation<typeof english> = {
  "mockup.catalog.updatedToast": "Catalogo dei dispositivi aggiornato alla v{version}",
  "mockup.catalog.upToDateToast": "Il catalogo dei dispositivi è già aggiornato",
};
