// Thai texts of the problems namespace file (see ../en/problems.ts).
import type { Translation } from "../en";
import type { problems as english } from "../en/problems";

export const problems: Translation<typeof english> = {
  "problem.unreadable": "ไม่สามารถอ่านไฟล์นี้",
  "problem.outsideScope": "ไฟล์นี้อยู่นอกโฟลเดอร์ที่แอปนี้แสดงได้",
  "problem.andMore": "และอีก {count} รายการ",
  "problem.unavailable": "ไม่มีในบิลด์นี้",
  "problem.unavailableHint": "เครื่องมือนี้ยังไม่ได้อยู่ในบิลด์นี้ จึงไม่มีอะไรต้องดาวน์โหลด",
  "problem.split.partial": "แบ่งภาพ {done} จาก {count} ภาพเป็น {tiles} ชิ้น ล้มเหลว {failed} ภาพ",
  "problem.offline": "ไม่สามารถเชื่อมต่อเซิร์ฟเวอร์ดาวน์โหลด ตรวจสอบการเชื่อมต่ออินเทอร์เน็ต แล้วลองอีกครั้ง",
  "problem.retry": "ลองอีกครั้ง",
  "problem.damaged": "ไฟล์เสียหายหรือไม่สมบูรณ์",
  "problem.frameOffline": "ไม่สามารถดาวน์โหลดกรอบของ {device}",
  "problem.frameChoose": "กรอบที่ไม่ต้องดาวน์โหลด:",
} as const;
