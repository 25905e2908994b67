// Brazilian Portuguese texts of the mockup namespace file (see ../en/mockup.ts).
import type { Translation } from "../en";
import type { mockup as english } from "../en/mockup";

export const mockup: Translation<typeof english> = {
  "mockup.catalog.updatedToast": "Catálogo de dispositivos atualizado para v{version}",
  "mockup.catalog.upToDateToast": "O catálogo de dispositivos já está atualizado",
};
