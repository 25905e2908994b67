// Korean texts of the common namespace file (see ../en/common.ts).
import type { Translation } from "../en";
import type { common as english } from "../en/common";

export const common: Translation<typeof english> = {
  "common.pending": "대기 중",
  "common.close": "닫기",
  "batch.cancelling": "취소 중…",
  "batch.toast.cancelled": "일괄 작업을 취소했습니다",
  "batch.toast.cancelledPartial": "이미지 {count}개 처리 후 취소했습니다",
  "toolbar.zoomOut": "축소",
  "toolbar.zoomIn": "확대",
  "toolbar.fit": "창에 맞추기",
  "inspector.params": "매개변수",
  "inspector.reset": "매개변수 재설정",
  "inspector.resetHint": "기본값으로 되돌리기",
  "drop.release": "놓으면 이미지를 가져옵니다",
  "toast.reset": "매개변수를 재설정했습니다",
  "toast.readError": "이미지를 읽을 수 없습니다",
  "toast.openError": "이미지를 열 수 없습니다",
  "toast.openFailed": "이미지를 여는 데 실패했습니다",
  "error.readImage": "이미지를 읽을 수 없습니다. 지원하지 않는 형식일 수 있습니다.",
  "dialog.openTitle": "이미지 열기",
  "dialog.imageFilter": "이미지",
  "dialog.folderTitle": "폴더 선택",
  "dialog.outputTitle": "저장 위치 선택",
  // Accessible names and keyboard key names.
  "keys.ctrl": "Ctrl",
  "keys.shift": "Shift",
  "keys.enter": "Enter",
  "keys.space": "스페이스",
};
