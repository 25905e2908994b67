// Font families to offer when the system's list cannot be read, for the platform in use.
import { currentPlatform, type Platform } from "../shell/platform";
import type { SystemFont } from "./types";

const same = (family: string): SystemFont => ({ family, displayName: family });

const BUILT_IN: Record<Platform, SystemFont[]> = {
  macos: [
    "PingFang SC",
    "Hiragino Sans GB",
    "Songti SC",
    "Kaiti SC",
    "Helvetica Neue",
    "Avenir Next",
    "Georgia",
    "Times New Roman",
    "Menlo",
    "Courier New",
    "Impact",
    "Snell Roundhand",
  ].map(same),
  windows: [
    { family: "Microsoft YaHei", displayName: "微软雅黑" },
    { family: "SimHei", displayName: "黑体" },
    { family: "SimSun", displayName: "宋体" },
    { family: "KaiTi", displayName: "楷体" },
    ...["Segoe UI", "Arial", "Georgia", "Times New Roman", "Consolas", "Courier New", "Impact"].map(same),
  ],
  // The families a Debian desktop carries most often.
  linux: [
    "Noto Sans",
    "Noto Serif",
    "Noto Sans CJK SC",
    "Noto Serif CJK SC",
    "DejaVu Sans",
    "DejaVu Serif",
    "DejaVu Sans Mono",
    "Liberation Sans",
    "Liberation Serif",
    "Liberation Mono",
    "Cantarell",
  ].map(same),
};

export function builtInFonts(platform: Platform = currentPlatform()): SystemFont[] {
  return BUILT_IN[platform].map((font) => ({ ...font }));
}
