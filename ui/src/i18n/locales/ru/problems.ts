// Russian texts of the problems namespace file (see ../en/problems.ts).
import type { Translation } from "../en";
import type { problems as english } from "../en/problems";

export const problems: Translation<typeof english> = {
  "problem.unreadable": "Не удаётся прочитать этот файл",
  "problem.outsideScope": "Этот файл находится вне папок, которые может показывать приложение",
  "problem.andMore": "и ещё {count}",
  "problem.unavailable": "Недоступно в этой сборке",
  "problem.unavailableHint": "Этот инструмент пока не входит в эту сборку, поэтому скачивать нечего.",
  "problem.split.partial": "Разделено {done} из {count} изображений на {tiles} фрагментов; с ошибкой: {failed}",
  "problem.offline": "Не удаётся связаться с сервером загрузки. Проверьте подключение к интернету и повторите попытку.",
  "problem.retry": "Повторить",
  "problem.damaged": "Файл повреждён или неполон",
  "problem.frameOffline": "Не удалось загрузить рамку {device}.",
  "problem.frameChoose": "Рамки без загрузки:",
} as const;
