// Release notes as the update dialog shows them, and the text of an updater failure.

export type NoteLine = { kind: "bullet" | "paragraph"; text: string };

// Notes may be one text or a JSON object of texts by language code.
export function releaseNotesFor(raw: string | null | undefined, locale: string): NoteLine[] {
  let text = (raw ?? "").trim();
  if (text.startsWith("{") && text.endsWith("}")) {
    try {
      const parsed: unknown = JSON.parse(text);
      if (parsed && typeof parsed === "object" && !Array.isArray(parsed)) {
        const byLanguage = parsed as Record<string, unknown>;
        const pick = (value: unknown) => (typeof value === "string" && value.trim() !== "" ? value.trim() : null);
        text =
          pick(byLanguage[locale]) ??
          pick(byLanguage.en) ??
          Object.values(byLanguage)
            .map(pick)
            .find((v) => v) ??
          "";
      }
    } catch {
      // Not JSON after all: the text itself.
    }
  }
  return text
    .split("\n")
    .map((line) => line.trim())
    .filter((line) => line !== "")
    .map((line) => {
      const bullet = /^[-*•]\s+(.*)$/.exec(line);
      return bullet ? { kind: "bullet", text: bullet[1] } : { kind: "paragraph", text: line };
    });
}

export function updateErrorText(error: unknown): string {
  if (error instanceof Error && error.message.trim() !== "") return error.message.trim();
  if (typeof error === "string" && error.trim() !== "") return error.trim();
  const text = error === undefined || error === null ? "" : String(error);
  return text !== "" ? text : "Unknown error";
}

// The release date in the language's medium style, or its first ten ISO characters when the
// language cannot be formatted; nothing for an unreadable date. Read in UTC, as the feed writes
// it, a release's day is the same in every time zone and the same as the ISO fall-back's.
export function formatReleaseDate(date: string | null | undefined, tag: string): string | null {
  if (!date) return null;
  const parsed = new Date(date);
  if (Number.isNaN(parsed.getTime())) return null;
  try {
    return new Intl.DateTimeFormat(tag, { dateStyle: "medium", timeZone: "UTC" }).format(parsed);
  } catch {
    return parsed.toISOString().slice(0, 10);
  }
}
