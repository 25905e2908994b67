// Spanish texts of the problems namespace file (see ../en/problems.ts).
import type { Translation } from "../en";
import type { problems as english } from "../en/problems";

export const problems: Translation<typeof english> = {
  "problem.unreadable": "No se puede leer este archivo",
  "problem.outsideScope": "Este archivo está fuera de las carpetas que esta app puede mostrar",
  "problem.andMore": "y {count} más",
  "problem.unavailable": "No disponible en esta versión",
  "problem.unavailableHint": "Esta herramienta aún no forma parte de esta versión, así que no hay nada que descargar.",
  "problem.split.partial": "Se dividieron {done} de {count} imágenes en {tiles} mosaicos; {failed} fallaron",
} as const;
