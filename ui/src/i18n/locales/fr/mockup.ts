// French texts of the mockup namespace file (see ../en/mockup.ts).
import type { Translation } from "../en";
import type { mockup as english } from "../en/mockup";

export const mockup: Translation<typeof english> = {
  "mockup.catalog.updatedToast": "Catalogue d’appareils mis à jour en v{version}",
  "mockup.catalog.upToDateToast": "Le catalogue d’appareils est déjà à jour",
};
