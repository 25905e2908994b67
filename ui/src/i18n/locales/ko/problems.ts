// Korean texts of the problems namespace file (see ../en/problems.ts).
import type { Translation } from "../en";
import type { problems as english } from "../en/problems";

export const problems: Translation<typeof english> = {
  "problem.unreadable": "이 파일을 읽을 수 없습니다",
  "problem.outsideScope": "이 파일은 이 앱이 표시할 수 있는 폴더 밖에 있습니다",
  "problem.andMore": "외 {count}개",
  "problem.unavailable": "이 빌드에서는 사용할 수 없습니다",
  "problem.unavailableHint": "이 도구는 아직 이 빌드에 포함되지 않아 다운로드할 것이 없습니다.",
  "problem.split.partial": "이미지 {count}개 중 {done}개를 타일 {tiles}개로 분할했습니다. {failed}개 실패",
  "problem.offline": "다운로드 서버에 연결할 수 없습니다. 인터넷 연결을 확인한 후 다시 시도하세요.",
  "problem.retry": "다시 시도",
  "problem.damaged": "파일이 손상되었거나 불완전합니다",
  "problem.frameOffline": "{device} 프레임을 다운로드할 수 없습니다.",
  "problem.frameChoose": "다운로드가 필요 없는 프레임:",
} as const;
