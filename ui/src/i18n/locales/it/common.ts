// Italian texts of the common namespace file (see ../en/common.ts).
import type { Translation } from "../en";
import type { common as english } from "../en/common";

export const common: Translation<typeof english> = {
  "common.pending": "In attesa",
  "common.close": "Chiudi",
  "batch.cancelling": "Annullamento…",
  "batch.toast.cancelled": "Elaborazione annullata",
  "batch.toast.cancelledPartial":
    "{count, plural, one {Annullato dopo aver elaborato # immagine} other {Annullato dopo aver elaborato # immagini}}",
  "toolbar.zoomOut": "Riduci",
  "toolbar.zoomIn": "Ingrandisci",
  "toolbar.fit": "Adatta alla finestra",
  "inspector.params": "Parametri",
  "inspector.reset": "Ripristina parametri",
  "inspector.resetHint": "Torna ai valori predefiniti",
  "drop.release": "Rilascia per importare le immagini",
  "toast.reset": "Parametri ripristinati",
  "toast.readError": "Impossibile leggere l’immagine",
  "toast.openError": "Impossibile aprire l’immagine",
  "toast.openFailed": "Apertura dell’immagine non riuscita",
  "error.readImage": "Impossibile leggere l’immagine. Il formato potrebbe non essere supportato.",
  "dialog.openTitle": "Apri immagine",
  "dialog.imageFilter": "Immagini",
  "dialog.folderTitle": "Scegli una cartella",
  "dialog.outputTitle": "Scegli dove salvare",
  // Accessible names and keyboard key names.
  "keys.ctrl": "Ctrl",
  "keys.shift": "Maiusc",
  "keys.enter": "Invio",
  "keys.space": "Spazio",
};
