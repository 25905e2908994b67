// Vietnamese texts of the problems namespace file (see ../en/problems.ts).
import type { Translation } from "../en";
import type { problems as english } from "../en/problems";

export const problems: Translation<typeof english> = {
  "problem.unreadable": "Không thể đọc tệp này",
  "problem.outsideScope": "Tệp này nằm ngoài các thư mục mà ứng dụng được phép hiển thị",
  "problem.andMore": "và {count} tệp khác",
  "problem.unavailable": "Không có trong bản dựng này",
  "problem.unavailableHint": "Công cụ này chưa có trong bản dựng này nên không có gì để tải xuống.",
  "problem.split.partial": "Đã chia {done}/{count} ảnh thành {tiles} ô; {failed} ảnh thất bại",
  "problem.offline": "Không thể kết nối máy chủ tải xuống. Hãy kiểm tra kết nối internet rồi thử lại.",
  "problem.retry": "Thử lại",
  "problem.damaged": "Tệp bị hỏng hoặc không đầy đủ",
  "problem.frameOffline": "Không thể tải khung của {device}.",
  "problem.frameChoose": "Các khung không cần tải xuống:",
} as const;
