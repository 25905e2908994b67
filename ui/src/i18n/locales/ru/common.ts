// Russian texts of the common namespace file (see ../en/common.ts).
import type { Translation } from "../en";
import type { common as english } from "../en/common";

export const common: Translation<typeof english> = {
  "common.pending": "Ожидает",
  "common.close": "Закрыть",
  "batch.cancelling": "Отмена…",
  "batch.toast.cancelled": "Обработка отменена",
  "batch.toast.cancelledPartial": "Отменено, обработано изображений: {count}",
  "toolbar.zoomOut": "Уменьшить",
  "toolbar.zoomIn": "Увеличить",
  "toolbar.fit": "По размеру окна",
  "inspector.params": "Параметры",
  "inspector.reset": "Сбросить параметры",
  "inspector.resetHint": "Вернуть значения по умолчанию",
  "drop.release": "Отпустите, чтобы импортировать изображения",
  "toast.reset": "Параметры сброшены",
  "toast.readError": "Не удалось прочитать изображение",
  "toast.openError": "Не удалось открыть изображение",
  "toast.openFailed": "Ошибка при открытии изображения",
  "error.readImage": "Не удалось прочитать изображение. Возможно, формат не поддерживается.",
  "dialog.openTitle": "Открыть изображение",
  "dialog.imageFilter": "Изображения",
  "dialog.folderTitle": "Выберите папку",
  "dialog.outputTitle": "Выберите, куда сохранить",
  // Accessible names and keyboard key names.
  "keys.ctrl": "Ctrl",
  "keys.shift": "Shift",
  "keys.enter": "Enter",
  "keys.space": "Пробел",
};
