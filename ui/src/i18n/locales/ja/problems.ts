// Japanese texts of the problems namespace file (see ../en/problems.ts).
import type { Translation } from "../en";
import type { problems as english } from "../en/problems";

export const problems: Translation<typeof english> = {
  "problem.unreadable": "このファイルを読み込めません",
  "problem.outsideScope": "このファイルは、このアプリが表示できるフォルダーの外にあります",
  "problem.andMore": "ほか {count} 件",
  "problem.unavailable": "このビルドでは利用できません",
  "problem.unavailableHint": "このツールはまだこのビルドに含まれていないため、ダウンロードするものはありません。",
  "problem.split.partial": "{count} 枚中 {done} 枚を {tiles} 枚のタイルに分割しました。{failed} 枚は失敗しました",
  "problem.offline": "ダウンロードサーバーに接続できません。インターネット接続を確認してから再試行してください。",
  "problem.retry": "再試行",
  "problem.damaged": "ファイルが破損しているか、不完全です",
  "problem.frameOffline": "{device} のフレームをダウンロードできませんでした。",
  "problem.frameChoose": "ダウンロード不要のフレーム:",
} as const;
