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
  "problem.offline": "Impossible de joindre le serveur de téléchargement. Vérifiez votre connexion Internet, puis réessayez.",
  "problem.retry": "Réessayer",
  "problem.damaged": "Le fichier est endommagé ou incomplet",
  "problem.frameOffline": "Le cadre de {device} n’a pas pu être téléchargé.",
  "problem.frameChoose": "Cadres sans téléchargement :",
} as const;
