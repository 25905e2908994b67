// Italian texts of the removebg namespace file (see ../en/removebg.ts).
import type { Translation } from "../en";
import type { removebg as english } from "../en/removebg";

export const removebg: Translation<typeof english> = {
  "removeBg.picker.title": "Trascina le immagini per rimuovere lo sfondo",
  "removeBg.picker.hint": "Scegli un'immagine, più immagini o una cartella per isolare i soggetti come PNG trasparenti.",
  "removeBg.picker.formats": "JPG · PNG · WebP · HEIC · TIFF",
  "removeBg.dropSupports": "Supporta JPG / PNG / WebP / HEIC / TIFF",
  "removeBg.error.desktop": "La rimozione dello sfondo con IA funziona solo nell'app desktop",
  "removeBg.error.failed": "Rimozione dello sfondo non riuscita",
  "removeBg.error.unsupported": "Formato non supportato",
  "removeBg.toast.added": "{count, plural, one {# immagine aggiunta} other {# immagini aggiunte}}",
  "removeBg.toast.emptyFolder": "Nessun file JPG, PNG, WebP, HEIC o TIFF in quella cartella",
  "removeBg.toast.failed": "{count, plural, one {# file non riuscito} other {# file non riusciti}}",
  "removeBg.toast.done": "{count, plural, one {Sfondo rimosso da # immagine} other {Sfondo rimosso da # immagini}}",
  "removeBg.toast.cancelled": "Rimozione dello sfondo annullata",
  "removeBg.toast.cancelledPartial":
    "{count, plural, one {Annullato dopo aver elaborato # immagine} other {Annullato dopo aver elaborato # immagini}}",
  "removeBg.rerun": "Rimuovi di nuovo",
  "removeBg.running": "Rimozione…",
  "removeBg.status.running": "Rimozione",
  "removeBg.status.error": "Non riuscito",
  "removeBg.status.done": "Fatto",
  "removeBg.col.output": "Output",
  "removeBg.menu.revealResult": "Mostra ritaglio nel Finder",
  "removeBg.menu.copyResult": "Copia immagine ritagliata",
  "removeBg.panel.suffixPlaceholder": "-nobg",
  "removeBg.panel.outputNote": "Esporta come PNG trasparente senza perdita (sRGB); i metadati EXIF e ICC vengono rimossi.",
  "removeBg.compare.running": "Rimozione dello sfondo…",
  "removeBg.compare.pendingHint": "Rimuovi lo sfondo per confrontare prima e dopo",
  "removeBg.compare.original": "Originale",
  "removeBg.compare.result": "Rimosso",
  "upscale.panel.model": "Modello IA",
  "upscale.panel.modelReady": "Pronto",
  "upscale.compare.fit": "Adatta",
  "upscale.compare.zoomedHint": "Trascina l'immagine per spostarla · trascina il divisore per confrontare",
  "crop.group.save": "Salva",
};
