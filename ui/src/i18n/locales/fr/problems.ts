// French texts of the problems namespace file (see ../en/problems.ts).
import type { Translation } from "../en";
import type { problems as english } from "../en/problems";

export const problems: Translation<typeof english> = {
  "problem.unreadable": "Impossible de lire ce fichier",
  "problem.outsideScope": "Ce fichier est en dehors des dossiers que cette app peut afficher",
  "problem.andMore": "et {count} de plus",
  "problem.unavailable": "Non disponible dans cette version",
  "problem.unavailableHint": "Cet outil ne fait pas encore partie de cette version : il n’y a donc rien à télécharger.",
  "problem.split.partial": "{done} images sur {count} découpées en {tiles} tuiles ; {failed} en échec",
} as const;
