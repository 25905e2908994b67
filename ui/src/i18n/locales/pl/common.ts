// Polish texts of the common namespace file (see ../en/common.ts).
import type { Translation } from "../en";
import type { common as english } from "../en/common";

export const common: Translation<typeof english> = {
  "common.pending": "Oczekuje",
  "common.close": "Zamknij",
  "batch.cancelling": "Anulowanie…",
  "batch.toast.cancelled": "Anulowano przetwarzanie",
  "batch.toast.cancelledPartial": "Anulowano po przetworzeniu obrazów: {count}",
  "toolbar.zoomOut": "Pomniejsz",
  "toolbar.zoomIn": "Powiększ",
  "toolbar.fit": "Dopasuj do okna",
  "inspector.params": "Parametry",
  "inspector.reset": "Resetuj parametry",
  "inspector.resetHint": "Przywróć domyślne",
  "drop.release": "Upuść, aby zaimportować obrazy",
  "toast.reset": "Zresetowano parametry",
  "toast.readError": "Nie można odczytać obrazu",
  "toast.openError": "Nie można otworzyć obrazu",
  "toast.openFailed": "Otwieranie obrazu nie powiodło się",
  "error.readImage": "Nie można odczytać obrazu. Format może nie być obsługiwany.",
  "dialog.openTitle": "Otwórz obraz",
  "dialog.imageFilter": "Obrazy",
  "dialog.folderTitle": "Wybierz folder",
  "dialog.outputTitle": "Wybierz, gdzie zapisać",
  // Accessible names and keyboard key names.
  "keys.ctrl": "Ctrl",
  "keys.shift": "Shift",
  "keys.enter": "Enter",
  "keys.space": "Spacja",
};
