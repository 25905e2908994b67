// German texts of the removebg namespace file (see ../en/removebg.ts).
import type { Translation } from "../en";
import type { removebg as english } from "../en/removebg";

export const removebg: Translation<typeof english> = {
  "removeBg.picker.title": "Bilder ablegen, um Hintergründe zu entfernen",
  "removeBg.picker.hint": "Wählen Sie ein Bild, mehrere auf einmal oder einen Ordner, um Motive als transparente PNGs freizustellen.",
  "removeBg.picker.formats": "JPG · PNG · WebP · HEIC · TIFF",
  "removeBg.dropSupports": "Unterstützt JPG / PNG / WebP / HEIC / TIFF",
  "removeBg.error.desktop": "KI-Hintergrundentfernung läuft nur in der Desktop-App",
  "removeBg.error.failed": "Hintergrundentfernung fehlgeschlagen",
  "removeBg.error.unsupported": "Nicht unterstütztes Format",
  "removeBg.toast.added": "{count, plural, one {# Bild hinzugefügt} other {# Bilder hinzugefügt}}",
  "removeBg.toast.emptyFolder": "Keine JPG-, PNG-, WebP-, HEIC- oder TIFF-Dateien in diesem Ordner",
  "removeBg.toast.failed": "{count, plural, one {# Datei fehlgeschlagen} other {# Dateien fehlgeschlagen}}",
  "removeBg.toast.done": "{count, plural, one {Hintergrund bei # Bild entfernt} other {Hintergrund bei # Bildern entfernt}}",
  "removeBg.toast.cancelled": "Hintergrundentfernung abgebrochen",
  "removeBg.toast.cancelledPartial":
    "{count, plural, one {Abgebrochen nach # verarbeiteten Bild} other {Abgebrochen nach # verarbeiteten Bildern}}",
  "removeBg.rerun": "Erneut entfernen",
  "removeBg.running": "Wird entfernt…",
  "removeBg.status.running": "Wird entfernt",
  "removeBg.status.error": "Fehlgeschlagen",
  "removeBg.status.done": "Fertig",
  "removeBg.col.output": "Ausgabe",
  "removeBg.menu.revealResult": "Freistellung im Finder zeigen",
  "removeBg.menu.copyResult": "Freistellung kopieren",
  "removeBg.panel.suffixPlaceholder": "-nobg",
  "removeBg.panel.outputNote": "Export als transparentes verlustfreies PNG (sRGB); EXIF- und ICC-Metadaten werden entfernt.",
  "removeBg.compare.running": "Hintergrund wird entfernt…",
  "removeBg.compare.pendingHint": "Hintergrund entfernen, um Vorher und Nachher zu vergleichen",
  "removeBg.compare.original": "Original",
  "removeBg.compare.result": "Entfernt",
  "upscale.panel.model": "KI-Modell",
  "upscale.panel.modelReady": "Bereit",
  "upscale.compare.fit": "Einpassen",
  "upscale.compare.zoomedHint": "Bild ziehen zum Verschieben · Trenner ziehen zum Vergleichen",
  "crop.group.save": "Speichern",
};
