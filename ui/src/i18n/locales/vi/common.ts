// Vietnamese texts of the common namespace file (see ../en/common.ts).
import type { Translation } from "../en";
import type { common as english } from "../en/common";

export const common: Translation<typeof english> = {
  "common.pending": "Đang chờ",
  "common.close": "Đóng",
  "batch.cancelling": "Đang hủy…",
  "batch.toast.cancelled": "Đã hủy xử lý hàng loạt",
  "batch.toast.cancelledPartial": "Đã hủy sau khi xử lý {count} ảnh",
  "toolbar.zoomOut": "Thu nhỏ",
  "toolbar.zoomIn": "Phóng to",
  "toolbar.fit": "Vừa cửa sổ",
  "inspector.params": "Tham số",
  "inspector.reset": "Đặt lại tham số",
  "inspector.resetHint": "Khôi phục mặc định",
  "drop.release": "Thả ra để nhập ảnh",
  "toast.reset": "Đã đặt lại tham số",
  "toast.readError": "Không đọc được ảnh",
  "toast.openError": "Không mở được ảnh",
  "toast.openFailed": "Mở ảnh thất bại",
  "error.readImage": "Không đọc được ảnh. Định dạng có thể không được hỗ trợ.",
  "dialog.openTitle": "Mở ảnh",
  "dialog.imageFilter": "Ảnh",
  "dialog.folderTitle": "Chọn thư mục",
  "dialog.outputTitle": "Chọn nơi lưu",
  // Accessible names and keyboard key names.
  "keys.ctrl": "Ctrl",
  "keys.shift": "Shift",
  "keys.enter": "Enter",
  "keys.space": "Phím cách",
};
