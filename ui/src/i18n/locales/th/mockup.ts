// Thai texts of the mockup namespace file (see ../en/mockup.ts).
import type { Translation } from "../en";
import type { mockup as english } from "../en/mockup";

export const mockup: Translation<typeof english> = {
  "mockup.catalog.updatedToast": "Device catalog updated to v{version}",
  "mockup.catalog.upToDateToast": "Device catalog is already up to date",
};
