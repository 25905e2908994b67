// Thai texts of the common namespace file (see ../en/common.ts).
import type { Translation } from "../en";
import type { common as english } from "../en/common";

export const common: Translation<typeof english> = {
  "common.pending": "รอดำเนินการ",
  "common.close": "ปิด",
  "batch.cancelling": "กำลังยกเลิก…",
  "batch.toast.cancelled": "ยกเลิกการประมวลผลแบบกลุ่มแล้ว",
  "batch.toast.cancelledPartial": "ยกเลิกหลังประมวลผลไป {count} ภาพ",
  "toolbar.zoomOut": "ย่อ",
  "toolbar.zoomIn": "ขยาย",
  "toolbar.fit": "พอดีหน้าต่าง",
  "inspector.params": "พารามิเตอร์",
  "inspector.reset": "รีเซ็ตพารามิเตอร์",
  "inspector.resetHint": "คืนค่าเริ่มต้น",
  "drop.release": "ปล่อยเพื่อนำเข้าภาพ",
  "toast.reset": "รีเซ็ตพารามิเตอร์แล้ว",
  "toast.readError": "อ่านภาพไม่ได้",
  "toast.openError": "เปิดภาพไม่ได้",
  "toast.openFailed": "เปิดภาพไม่สำเร็จ",
  "error.readImage": "อ่านภาพไม่ได้ อาจไม่รองรับรูปแบบไฟล์นี้",
  "dialog.openTitle": "เปิดภาพ",
  "dialog.imageFilter": "ภาพ",
  "dialog.folderTitle": "เลือกโฟลเดอร์",
  "dialog.outputTitle": "เลือกตำแหน่งที่จะบันทึก",
  // Accessible names and keyboard key names.
  "keys.ctrl": "Ctrl",
  "keys.shift": "Shift",
  "keys.enter": "Enter",
  "keys.space": "เว้นวรรค",
};
