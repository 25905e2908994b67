// German texts of the problems namespace file (see ../en/problems.ts).
import type { Translation } from "../en";
import type { problems as english } from "../en/problems";

export const problems: Translation<typeof english> = {
  "problem.unreadable": "Diese Datei kann nicht gelesen werden",
  "problem.outsideScope": "Diese Datei liegt außerhalb der Ordner, die diese App anzeigen darf",
  "problem.andMore": "und {count} weitere",
  "problem.unavailable": "In diesem Build nicht verfügbar",
  "problem.unavailableHint": "Dieses Werkzeug ist noch nicht Teil dieses Builds, daher gibt es nichts herunterzuladen.",
  "problem.split.partial": "{done} von {count} Bildern in {tiles} Kacheln geteilt; {failed} fehlgeschlagen",
  "problem.offline": "Der Download-Server ist nicht erreichbar. Prüfe deine Internetverbindung und versuche es erneut.",
  "problem.retry": "Erneut versuchen",
  "problem.damaged": "Die Datei ist beschädigt oder unvollständig",
  "problem.frameOffline": "Der Rahmen für {device} konnte nicht heruntergeladen werden.",
  "problem.frameChoose": "Rahmen ohne Download:",
} as const;
