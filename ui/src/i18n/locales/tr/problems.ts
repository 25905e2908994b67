// Turkish texts of the problems namespace file (see ../en/problems.ts).
import type { Translation } from "../en";
import type { problems as english } from "../en/problems";

export const problems: Translation<typeof english> = {
  "problem.unreadable": "Bu dosya okunamıyor",
  "problem.outsideScope": "Bu dosya, bu uygulamanın gösterebileceği klasörlerin dışında",
  "problem.andMore": "ve {count} tane daha",
  "problem.unavailable": "Bu sürümde kullanılamıyor",
  "problem.unavailableHint": "Bu araç henüz bu sürümün parçası değil, bu yüzden indirilecek bir şey yok.",
  "problem.split.partial": "{count} görüntüden {done} tanesi {tiles} parçaya bölündü; {failed} tanesi başarısız",
  "problem.offline": "İndirme sunucusuna ulaşılamıyor. İnternet bağlantınızı kontrol edip yeniden deneyin.",
  "problem.retry": "Yeniden dene",
  "problem.damaged": "Dosya hasarlı veya eksik",
  "problem.frameOffline": "{device} çerçevesi indirilemedi.",
  "problem.frameChoose": "İndirme gerektirmeyen çerçeveler:",
} as const;
