// Indonesian texts of the common namespace file (see ../en/common.ts).
import type { Translation } from "../en";
import type { common as english } from "../en/common";

export const common: Translation<typeof english> = {
  "common.pending": "Menunggu",
  "common.close": "Tutup",
  "batch.cancelling": "Membatalkan…",
  "batch.toast.cancelled": "Proses massal dibatalkan",
  "batch.toast.cancelledPartial": "Dibatalkan setelah memproses {count} gambar",
  "toolbar.zoomOut": "Perkecil",
  "toolbar.zoomIn": "Perbesar",
  "toolbar.fit": "Sesuaikan dengan jendela",
  "inspector.params": "Parameter",
  "inspector.reset": "Atur ulang parameter",
  "inspector.resetHint": "Kembalikan ke bawaan",
  "drop.release": "Lepaskan untuk mengimpor gambar",
  "toast.reset": "Parameter diatur ulang",
  "toast.readError": "Tidak dapat membaca gambar",
  "toast.openError": "Tidak dapat membuka gambar",
  "toast.openFailed": "Gagal membuka gambar",
  "error.readImage": "Tidak dapat membaca gambar. Formatnya mungkin tidak didukung.",
  "dialog.openTitle": "Buka gambar",
  "dialog.imageFilter": "Gambar",
  "dialog.folderTitle": "Pilih folder",
  "dialog.outputTitle": "Pilih lokasi penyimpanan",
  // Accessible names and keyboard key names.
  "keys.ctrl": "Ctrl",
  "keys.shift": "Shift",
  "keys.enter": "Enter",
  "keys.space": "Spasi",
};
