// Italian texts of the problems namespace file (see ../en/problems.ts).
import type { Translation } from "../en";
import type { problems as english } from "../en/problems";

export const problems: Translation<typeof english> = {
  "problem.unreadable": "Impossibile leggere questo file",
  "problem.outsideScope": "Questo file si trova fuori dalle cartelle che questa app può mostrare",
  "problem.andMore": "e altri {count}",
  "problem.unavailable": "Non disponibile in questa versione",
  "problem.unavailableHint": "Questo strumento non fa ancora parte di questa versione, quindi non c’è nulla da scaricare.",
  "problem.split.partial": "Divise {done} immagini su {count} in {tiles} tessere; {failed} non riuscite",
  "problem.offline": "Impossibile raggiungere il server di download. Controlla la connessione a Internet, poi riprova.",
  "problem.retry": "Riprova",
  "problem.damaged": "Il file è danneggiato o incompleto",
  "problem.frameOffline": "Non è stato possibile scaricare la cornice di {device}.",
  "problem.frameChoose": "Cornici che non richiedono download:",
} as const;
