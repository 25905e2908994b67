// Japanese texts of the common namespace file (see ../en/common.ts).
import type { Translation } from "../en";
import type { common as english } from "../en/common";

export const common: Translation<typeof english> = {
  "common.pending": "待機中",
  "common.close": "閉じる",
  "batch.cancelling": "キャンセル中…",
  "batch.toast.cancelled": "一括処理をキャンセルしました",
  "batch.toast.cancelledPartial": "{count} 枚を処理した時点でキャンセルしました",
  "toolbar.zoomOut": "縮小",
  "toolbar.zoomIn": "拡大",
  "toolbar.fit": "ウインドウに合わせる",
  "inspector.params": "パラメータ",
  "inspector.reset": "パラメータをリセット",
  "inspector.resetHint": "初期設定に戻す",
  "drop.release": "ドロップして画像を読み込む",
  "toast.reset": "パラメータをリセットしました",
  "toast.readError": "画像を読み込めませんでした",
  "toast.openError": "画像を開けませんでした",
  "toast.openFailed": "画像を開く操作に失敗しました",
  "error.readImage": "画像を読み込めませんでした。この形式には対応していない可能性があります。",
  "dialog.openTitle": "画像を開く",
  "dialog.imageFilter": "画像",
  "dialog.folderTitle": "フォルダを選択",
  "dialog.outputTitle": "保存先を選択",
  // Accessible names and keyboard key names.
  "keys.ctrl": "Ctrl",
  "keys.shift": "Shift",
  "keys.enter": "Enter",
  "keys.space": "スペース",
};
