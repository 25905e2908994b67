// English texts of what goes wrong with a user's files and tools: unreadable files, failed runs,
// tools this build lacks.
export const problems = {
  "problem.unreadable": "Can't read this file",
  "problem.outsideScope": "This file is outside the folders this app may show",
  "problem.andMore": "and {count} more",
  "problem.unavailable": "Not available in this build",
  "problem.unavailableHint": "This tool is not part of this build yet, so there is nothing to download.",
  "problem.split.partial": "Split {done} of {count} images into {tiles} tiles; {failed} failed",
} as const;
