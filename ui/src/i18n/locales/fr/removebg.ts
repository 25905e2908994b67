// French texts of the removebg namespace file (see ../en/removebg.ts).
import type { Translation } from "../en";
import type { removebg as english } from "../en/removebg";

export const removebg: Translation<typeof english> = {
  "removeBg.picker.title": "Déposez des images pour supprimer l'arrière-plan",
  "removeBg.picker.hint": "Choisissez une image, plusieurs à la fois ou un dossier pour isoler les sujets en PNG transparents.",
  "removeBg.picker.formats": "JPG · PNG · WebP · HEIC · TIFF",
  "removeBg.dropSupports": "Prend en charge JPG / PNG / WebP / HEIC / TIFF",
  "removeBg.error.desktop": "La suppression d'arrière-plan par IA ne fonctionne que dans l'application de bureau",
  "removeBg.error.failed": "Échec de la suppression de l'arrière-plan",
  "removeBg.error.unsupported": "Format non pris en charge",
  "removeBg.toast.added": "{count, plural, one {# image ajoutée} other {# images ajoutées}}",
  "removeBg.toast.emptyFolder": "Aucun fichier JPG, PNG, WebP, HEIC ou TIFF dans ce dossier",
  "removeBg.toast.failed": "{count, plural, one {# fichier en échec} other {# fichiers en échec}}",
  "removeBg.toast.done": "{count, plural, one {Arrière-plan supprimé pour # image} other {Arrière-plan supprimé pour # images}}",
  "removeBg.toast.cancelled": "Suppression d'arrière-plan annulée",
  "removeBg.toast.cancelledPartial":
    "{count, plural, one {Annulé après le traitement de # image} other {Annulé après le traitement de # images}}",
  "removeBg.rerun": "Supprimer à nouveau",
  "removeBg.running": "Suppression…",
  "removeBg.status.running": "Suppression",
  "removeBg.status.error": "Échec",
  "removeBg.status.done": "Terminé",
  "removeBg.col.output": "Sortie",
  "removeBg.menu.revealResult": "Afficher le détourage dans le Finder",
  "removeBg.menu.copyResult": "Copier l'image détourée",
  "removeBg.panel.suffixPlaceholder": "-nobg",
  "removeBg.panel.outputNote": "Exporte en PNG transparent sans perte (sRGB) ; les métadonnées EXIF et ICC sont supprimées.",
  "removeBg.compare.running": "Suppression de l'arrière-plan…",
  "removeBg.compare.pendingHint": "Supprimez l'arrière-plan pour comparer avant et après",
  "removeBg.compare.original": "Original",
  "removeBg.compare.result": "Supprimé",
  "upscale.panel.model": "Modèle d'IA",
  "upscale.panel.modelReady": "Prêt",
  "upscale.compare.fit": "Ajuster",
  "upscale.compare.zoomedHint": "Faites glisser l'image pour la déplacer · faites glisser le séparateur pour comparer",
  "crop.group.save": "Enregistrer",
};
