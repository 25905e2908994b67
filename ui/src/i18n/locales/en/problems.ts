// English texts of what goes wrong with a user's files and tools: unreadable files, failed runs,
// tools this build lacks.
export const problems = {
  "problem.unreadable": "Can't read this file",
  "problem.outsideScope": "This file is outside the folders this app may show",
  "problem.andMore": "and {count} more",
  "problem.unavailable": "Not available in this build",
  "problem.unavailableHint": "This tool is not part of this build yet, so there is nothing to download.",
  "problem.split.partial": "Split {done} of {count} images into {tiles} tiles; {failed} failed",
  "problem.offline": "Couldn't reach the download server. Check your internet connection, then retry.",
  "problem.retry": "Retry",
  "problem.damaged": "The file is damaged or incomplete",
  "problem.frameOffline": "The {device} frame couldn't be downloaded.",
  "problem.frameChoose": "Frames that need no download:",
} as const;
