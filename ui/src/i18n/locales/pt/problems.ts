// Portuguese texts of the problems namespace file (see ../en/problems.ts).
import type { Translation } from "../en";
import type { problems as english } from "../en/problems";

export const problems: Translation<typeof english> = {
  "problem.unreadable": "Não é possível ler este arquivo",
  "problem.outsideScope": "Este arquivo está fora das pastas que este app pode mostrar",
  "problem.andMore": "e mais {count}",
  "problem.unavailable": "Indisponível nesta versão",
  "problem.unavailableHint": "Esta ferramenta ainda não faz parte desta versão, então não há nada para baixar.",
  "problem.split.partial": "{done} de {count} imagens divididas em {tiles} blocos; {failed} falharam",
  "problem.offline": "Não foi possível acessar o servidor de download. Verifique sua conexão com a internet e tente novamente.",
  "problem.retry": "Tentar novamente",
  "problem.damaged": "O arquivo está danificado ou incompleto",
  "problem.frameOffline": "Não foi possível baixar a moldura de {device}.",
  "problem.frameChoose": "Molduras que não precisam de download:",
} as const;
