// Indonesian texts of the problems namespace file (see ../en/problems.ts).
import type { Translation } from "../en";
import type { problems as english } from "../en/problems";

export const problems: Translation<typeof english> = {
  "problem.unreadable": "Tidak dapat membaca file ini",
  "problem.outsideScope": "File ini berada di luar folder yang boleh ditampilkan aplikasi ini",
  "problem.andMore": "dan {count} lainnya",
  "problem.unavailable": "Tidak tersedia di build ini",
  "problem.unavailableHint": "Alat ini belum menjadi bagian dari build ini, jadi tidak ada yang perlu diunduh.",
  "problem.split.partial": "{done} dari {count} gambar dipecah menjadi {tiles} potongan; {failed} gagal",
  "problem.offline": "Tidak dapat menjangkau server unduhan. Periksa koneksi internet Anda, lalu coba lagi.",
  "problem.retry": "Coba lagi",
  "problem.damaged": "File rusak atau tidak lengkap",
  "problem.frameOffline": "Bingkai {device} tidak dapat diunduh.",
  "problem.frameChoose": "Bingkai yang tidak perlu diunduh:",
} as const;
