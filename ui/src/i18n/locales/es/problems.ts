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
  "problem.offline": "No se pudo conectar con el servidor de descargas. Revisa tu conexión a internet y vuelve a intentarlo.",
  "problem.retry": "Reintentar",
  "problem.damaged": "El archivo está dañado o incompleto",
  "problem.frameOffline": "No se pudo descargar el marco de {device}.",
  "problem.frameChoose": "Marcos que no necesitan descarga:",
} as const;
