// Chinese texts of the problems namespace file (see ../en/problems.ts).
import type { Translation } from "../en";
import type { problems as english } from "../en/problems";

export const problems: Translation<typeof english> = {
  "problem.unreadable": "无法读取此文件",
  "problem.outsideScope": "此文件位于本应用可显示的文件夹之外",
  "problem.andMore": "以及另外 {count} 个",
  "problem.unavailable": "此版本中不可用",
  "problem.unavailableHint": "此工具尚未包含在此版本中，因此无需下载任何内容。",
  "problem.split.partial": "已将 {count} 张图片中的 {done} 张拆分为 {tiles} 个图块；{failed} 张失败",
  "problem.offline": "无法连接下载服务器。请检查网络连接，然后重试。",
  "problem.retry": "重试",
  "problem.damaged": "文件已损坏或不完整",
  "problem.frameOffline": "无法下载 {device} 的边框。",
  "problem.frameChoose": "无需下载的边框：",
} as const;
