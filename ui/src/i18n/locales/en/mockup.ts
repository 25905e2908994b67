// English texts of the mockup tool that the settings' device-frame block already shows; the
// mockup workspace brings the rest of its namespace.
export const mockup = {
  "mockup.catalog.updatedToast": "Device catalog updated to v{version}",
  "mockup.catalog.upToDateToast": "Device catalog is already up to date",
} as const;
