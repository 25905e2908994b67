// Brazilian Portuguese texts of the common namespace file (see ../en/common.ts).
import type { Translation } from "../en";
import type { common as english } from "../en/common";

export const common: Translation<typeof english> = {
  "common.pending": "Pendente",
  "common.close": "Fechar",
  "batch.cancelling": "Cancelando…",
  "batch.toast.cancelled": "Lote cancelado",
  "batch.toast.cancelledPartial": "{count, plural, one {Cancelado após processar # imagem} other {Cancelado após processar # imagens}}",
  "toolbar.zoomOut": "Diminuir zoom",
  "toolbar.zoomIn": "Aumentar zoom",
  "toolbar.fit": "Ajustar à janela",
  "inspector.params": "Parâmetros",
  "inspector.reset": "Redefinir parâmetros",
  "inspector.resetHint": "Voltar ao padrão",
  "drop.release": "Solte para importar as imagens",
  "toast.reset": "Parâmetros redefinidos",
  "toast.readError": "Não foi possível ler a imagem",
  "toast.openError": "Não foi possível abrir a imagem",
  "toast.openFailed": "Falha ao abrir a imagem",
  "error.readImage": "Não foi possível ler a imagem. O formato pode não ser compatível.",
  "dialog.openTitle": "Abrir imagem",
  "dialog.imageFilter": "Imagens",
  "dialog.folderTitle": "Escolher uma pasta",
  "dialog.outputTitle": "Escolher onde salvar",
  // Accessible names and keyboard key names.
  "keys.ctrl": "Ctrl",
  "keys.shift": "Shift",
  "keys.enter": "Enter",
  "keys.space": "Espaço",
};
