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
} as const;
