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
} as const;
