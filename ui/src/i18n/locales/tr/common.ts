// Turkish texts of the common namespace file (see ../en/common.ts).
import type { Translation } from "../en";
import type { common as english } from "../en/common";

export const common: Translation<typeof english> = {
  "common.pending": "Bekliyor",
  "common.close": "Kapat",
  "batch.cancelling": "İptal ediliyor…",
  "batch.toast.cancelled": "Toplu işlem iptal edildi",
  "batch.toast.cancelledPartial": "{count} görüntü işlendikten sonra iptal edildi",
  "toolbar.zoomOut": "Uzaklaştır",
  "toolbar.zoomIn": "Yakınlaştır",
  "toolbar.fit": "Pencereye sığdır",
  "inspector.params": "Parametreler",
  "inspector.reset": "Parametreleri sıfırla",
  "inspector.resetHint": "Varsayılanlara dön",
  "drop.release": "Görüntüleri içe aktarmak için bırakın",
  "toast.reset": "Parametreler sıfırlandı",
  "toast.readError": "Görüntü okunamadı",
  "toast.openError": "Görüntü açılamadı",
  "toast.openFailed": "Görüntü açılırken hata oluştu",
  "error.readImage": "Görüntü okunamadı. Biçim desteklenmiyor olabilir.",
  "dialog.openTitle": "Görüntü aç",
  "dialog.imageFilter": "Görüntüler",
  "dialog.folderTitle": "Bir klasör seçin",
  "dialog.outputTitle": "Kaydedilecek yeri seçin",
  // Accessible names and keyboard key names.
  "keys.ctrl": "Ctrl",
  "keys.shift": "Shift",
  "keys.enter": "Enter",
  "keys.space": "Boşluk",
};
