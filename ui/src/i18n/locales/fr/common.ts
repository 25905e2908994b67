// French texts of the common namespace file (see ../en/common.ts).
import type { Translation } from "../en";
import type { common as english } from "../en/common";

export const common: Translation<typeof english> = {
  "common.pending": "En attente",
  "common.close": "Fermer",
  "batch.cancelling": "Annulation…",
  "batch.toast.cancelled": "Lot annulé",
  "batch.toast.cancelledPartial":
    "{count, plural, one {Annulé après le traitement de # image} other {Annulé après le traitement de # images}}",
  "toolbar.zoomOut": "Zoom arrière",
  "toolbar.zoomIn": "Zoom avant",
  "toolbar.fit": "Adapter à la fenêtre",
  "inspector.params": "Paramètres",
  "inspector.reset": "Réinitialiser les paramètres",
  "inspector.resetHint": "Revenir aux valeurs par défaut",
  "drop.release": "Relâchez pour importer les images",
  "toast.reset": "Paramètres réinitialisés",
  "toast.readError": "Impossible de lire l’image",
  "toast.openError": "Impossible d’ouvrir l’image",
  "toast.openFailed": "Échec de l’ouverture de l’image",
  "error.readImage": "Impossible de lire l’image. Le format n’est peut-être pas pris en charge.",
  "dialog.openTitle": "Ouvrir une image",
  "dialog.imageFilter": "Images",
  "dialog.folderTitle": "Choisir un dossier",
  "dialog.outputTitle": "Choisir où enregistrer",
  // Accessible names and keyboard key names.
  "keys.ctrl": "Ctrl",
  "keys.shift": "Maj",
  "keys.enter": "Entrée",
  "keys.space": "Espace",
};
