// Simplified Chinese texts of the common namespace file (see ../en/common.ts).
import type { Translation } from "../en";
import type { common as english } from "../en/common";

export const common: Translation<typeof english> = {
  "common.pending": "等待中",
  "common.close": "关闭",
  "batch.cancelling": "正在取消…",
  "batch.toast.cancelled": "已取消批处理",
  "batch.toast.cancelledPartial": "已取消，已处理 {count} 张图像",
  "toolbar.zoomOut": "缩小",
  "toolbar.zoomIn": "放大",
  "toolbar.fit": "适合窗口",
  "inspector.params": "参数",
  "inspector.reset": "重置参数",
  "inspector.resetHint": "恢复默认设置",
  "drop.release": "松开以导入图像",
  "toast.reset": "参数已重置",
  "toast.readError": "无法读取图像",
  "toast.openError": "无法打开图像",
  "toast.openFailed": "打开图像失败",
  "error.readImage": "无法读取图像，可能不支持该格式。",
  "dialog.openTitle": "打开图像",
  "dialog.imageFilter": "图像",
  "dialog.folderTitle": "选择文件夹",
  "dialog.outputTitle": "选择保存位置",
  // Accessible names and keyboard key names.
  "keys.ctrl": "Ctrl",
  "keys.shift": "Shift",
  "keys.enter": "Enter",
  "keys.space": "空格键",
};
