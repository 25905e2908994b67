// German texts of the common namespace file (see ../en/common.ts).
import type { Translation } from "../en";
import type { common as english } from "../en/common";

export const common: Translation<typeof english> = {
  "common.pending": "Ausstehend",
  "common.close": "Schließen",
  "batch.cancelling": "Wird abgebrochen…",
  "batch.toast.cancelled": "Stapel abgebrochen",
  "batch.toast.cancelledPartial": "{count, plural, one {Abgebrochen nach # Bild} other {Abgebrochen nach # Bildern}}",
  "toolbar.zoomOut": "Verkleinern",
  "toolbar.zoomIn": "Vergrößern",
  "toolbar.fit": "An Fenster anpassen",
  "inspector.params": "Parameter",
  "inspector.reset": "Parameter zurücksetzen",
  "inspector.resetHint": "Auf Standard zurücksetzen",
  "drop.release": "Loslassen, um Bilder zu importieren",
  "toast.reset": "Parameter zurückgesetzt",
  "toast.readError": "Bild konnte nicht gelesen werden",
  "toast.openError": "Bild konnte nicht geöffnet werden",
  "toast.openFailed": "Öffnen des Bildes fehlgeschlagen",
  "error.readImage": "Bild konnte nicht gelesen werden. Das Format wird eventuell nicht unterstützt.",
  "dialog.openTitle": "Bild öffnen",
  "dialog.imageFilter": "Bilder",
  "dialog.folderTitle": "Ordner wählen",
  "dialog.outputTitle": "Speicherort wählen",
  // Accessible names and keyboard key names.
  "keys.ctrl": "Strg",
  "keys.shift": "Umschalt",
  "keys.enter": "Eingabe",
  "keys.space": "Leertaste",
};
