// Polish texts of the mockup namespace file (see ../en/mockup.ts).
import type { Translation } from "../en";
import type { mockup as english } from "../en/mockup";

export const mockup: Translation<typeof english> = {
  "mockup.catalog.updatedToast": "Zaktualizowano katalog urządzeń do v{version}",
  "mockup.catalog.upToDateToast": "Katalog urządzeń jest aktualny",
};
