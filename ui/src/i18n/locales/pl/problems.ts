// Polish texts of the problems namespace file (see ../en/problems.ts).
import type { Translation } from "../en";
import type { problems as english } from "../en/problems";

export const problems: Translation<typeof english> = {
  "problem.unreadable": "Nie można odczytać tego pliku",
  "problem.outsideScope": "Ten plik leży poza folderami, które ta aplikacja może wyświetlać",
  "problem.andMore": "i {count} więcej",
  "problem.unavailable": "Niedostępne w tej wersji",
  "problem.unavailableHint": "To narzędzie nie jest jeszcze częścią tej wersji, więc nie ma nic do pobrania.",
  "problem.split.partial": "Podzielono {done} z {count} obrazów na {tiles} kafelków; {failed} nie powiodło się",
  "problem.offline": "Nie można połączyć się z serwerem pobierania. Sprawdź połączenie z internetem i spróbuj ponownie.",
  "problem.retry": "Ponów",
  "problem.damaged": "Plik jest uszkodzony lub niekompletny",
  "problem.frameOffline": "Nie udało się pobrać ramki {device}.",
  "problem.frameChoose": "Ramki bez pobierania:",
} as const;
