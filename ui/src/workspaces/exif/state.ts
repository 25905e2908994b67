// The metadata screen's records and the pure steps of its list: items carry the inspection
// report of their file, a clean request is built per cleanable item, and a clean's report
// lands on its item.
import type { BatchRequestOf } from "../../commands/types";
import { sanitizeSuffix } from "../../lib/paths";
import type { BatchCounts, ClosingToast, ItemResult } from "../shared/batchRun";
import { sourceFormatOf, type SourceFormat } from "../shared/formats";
import { makeItem, outputSrcOf, type ImageItem, type ItemSource } from "../shared/items";
import { outputPathOf, type OutputSettings } from "../shared/naming";

export const EXIF_EXTENSIONS = ["jpg", "jpeg", "png", "webp", "heic", "heif", "tif", "tiff"];
export const DEFAULT_SUFFIX = "-clean";
export const RISK_FLAGS = ["gps", "device", "thumbnail", "datetime", "software", "aiParams"] as const;
export type RiskFlag = (typeof RISK_FLAGS)[number];
export const GROUPS = ["gps", "camera", "datetimeSoftware", "aiParams", "fileColor", "xmpIptc"] as const;
export type GroupKey = (typeof GROUPS)[number];

export interface ExifField {
  key: string;
  rawName: string;
  value: string;
  sensitive?: boolean;
  multiline?: boolean;
}

export interface ExifRawTag {
  ifd: string;
  tagId: string;
  name: string;
  value: string;
}

export interface ExifReport {
  path: string;
  format: SourceFormat;
  width: number;
  height: number;
  sizeBytes: number;
  metadataBytes: number;
  hasIccProfile: boolean;
  iccProfileName?: string;
  isAnimated: boolean;
  hasGps: boolean;
  hasRemovableAll: boolean;
  cameraSummary?: string;
  riskFlags: RiskFlag[];
  gps?: { latitude: number; longitude: number; formatted: string };
  groups: Record<GroupKey, ExifField[]>;
  rawTags: ExifRawTag[];
}

export interface ExifOutcome {
  input: string;
  output: string;
  overwritten: boolean;
  skipped: boolean;
  bytesIn: number;
  bytesOut: number;
  metadataRemovedBytes: number;
  lossless: boolean;
}

export interface ExifItem extends ImageItem<SourceFormat, "skipped" | "inspecting"> {
  report: ExifReport | null;
  outcome: ExifOutcome | null;
  cleanedReport: ExifReport | null;
  cleanedReportLoading: boolean;
}

export type ExifMode = "all" | "gpsOnly";
export type OrientationPolicy = "keepMinimalTag" | "bakePixels";
export type SaveTarget = "new" | "overwrite";

export interface ExifParams {
  mode: ExifMode;
  keepIcc: boolean;
  keepOrientation: boolean;
  orientationPolicy: OrientationPolicy;
  saveTarget: SaveTarget;
}

export const DEFAULT_PARAMS: ExifParams = {
  mode: "all",
  keepIcc: true,
  keepOrientation: true,
  orientationPolicy: "keepMinimalTag",
  saveTarget: "new",
};

export const DEFAULT_OUTPUT: Omit<OutputSettings, "outputDir"> = {
  saveMode: "original",
  suffixEnabled: false,
  suffix: DEFAULT_SUFFIX,
};

// A listed file with what the inspection answered for it.
export interface InspectedSource extends ItemSource {
  report?: ExifReport;
  error?: string;
}

export function exifItemOf(source: InspectedSource, failedText: string): ExifItem {
  const report = source.report ?? null;
  const format = report?.format ?? sourceFormatOf(source.path || source.name);
  const item = makeItem<SourceFormat>(
    {
      ...source,
      width: report?.width || source.width,
      height: report?.height || source.height,
      sizeBytes: report?.sizeBytes || source.sizeBytes,
    },
    format,
    report ? null : (source.error ?? (source.path ? failedText : null)),
  );
  return {
    ...item,
    status: report || !source.path ? "pending" : "error",
    report,
    outcome: null,
    cleanedReport: null,
    cleanedReportLoading: false,
  };
}

// A file as it comes in on the desktop: listed at once, its report still to come.
export function inspectingItemOf(source: ItemSource): ExifItem {
  return { ...exifItemOf({ ...source, report: undefined, error: undefined }, ""), status: "inspecting", error: null };
}

// What the inspection answered for one file, as an event or in the final answer.
export interface InspectEntry {
  path: string;
  report?: ExifReport;
  error?: string;
  cancelled?: boolean;
}

export function applyInspect(item: ExifItem, entry: InspectEntry, failedText: string): ExifItem {
  if (entry.cancelled) return item.report ? { ...item, status: "pending" } : item;
  const report = entry.report;
  if (!report) return { ...item, status: "error", error: entry.error || failedText };
  return {
    ...item,
    report,
    status: "pending",
    error: null,
    format: report.format ?? item.format,
    width: report.width || item.width,
    height: report.height || item.height,
    sizeBytes: report.sizeBytes || item.sizeBytes,
  };
}

export const isCleanable = (item: ExifItem, mode: ExifMode): boolean =>
  item.report !== null &&
  item.status !== "error" &&
  item.status !== "inspecting" &&
  (mode === "gpsOnly" ? item.report.hasGps : item.report.hasRemovableAll);

// The back end always writes a new file in save-as-new mode and replaces only in place.
export function requestFor(item: ExifItem, params: ExifParams, output: OutputSettings): BatchRequestOf<"exif_clean_images"> {
  const overwrite = params.saveTarget === "overwrite";
  const settings = { ...output, suffix: sanitizeSuffix(output.suffix) || DEFAULT_SUFFIX };
  return {
    input: item.path,
    output: overwrite ? item.path : outputPathOf(item, settings),
    mode: params.mode,
    keepIcc: params.keepIcc,
    orientationPolicy: params.mode === "all" && !params.keepOrientation ? "bakePixels" : params.orientationPolicy,
    overwrite,
    heicWindowsPolicy: "convertToJpeg",
  };
}

export function applyResult(item: ExifItem, result: ItemResult<ExifOutcome>, failedText: string): ExifItem {
  switch (result.kind) {
    case "done": {
      const o = result.outcome;
      if (o.skipped) return { ...item, status: "skipped", error: null, outcome: o };
      return {
        ...item,
        status: "done",
        error: null,
        outcome: o,
        bytesOut: o.bytesOut,
        outputPath: o.output,
        outputSrc: outputSrcOf(o.output),
        cleanedReport: null,
        cleanedReportLoading: false,
        sizeBytes: o.overwritten ? o.bytesOut : item.sizeBytes,
      };
    }
    case "cancelled":
      return { ...item, status: item.report ? "pending" : "error", error: null };
    case "error":
      // The command itself failed: what it never got to stays as it was before the run.
      if (result.command && item.report) return { ...item, status: "pending", error: null };
      return { ...item, status: "error", error: result.error || failedText };
  }
}

export interface ExifSummary {
  total: number;
  taken: number; // what a run can take: a file unreadable at intake never runs
  withMetadata: number;
  withGps: number;
  cleaned: number;
  skipped: number;
  failed: number;
  removedBytes: number;
}

export function summarize(items: readonly ExifItem[]): ExifSummary {
  const s: ExifSummary = { total: items.length, taken: 0, withMetadata: 0, withGps: 0, cleaned: 0, skipped: 0, failed: 0, removedBytes: 0 };
  for (const item of items) {
    if (item.unreadable) continue;
    s.taken += 1;
    if (item.report?.hasRemovableAll) s.withMetadata += 1;
    if (item.report?.hasGps) s.withGps += 1;
    if (item.status === "done") s.cleaned += 1;
    if (item.status === "skipped") s.skipped += 1;
    if (item.status === "error") s.failed += 1;
    s.removedBytes += item.status === "done" ? (item.outcome?.metadataRemovedBytes ?? 0) : 0;
  }
  return s;
}

// Fields whose key has a translated label (`exif.field.<label>`); others show their raw name.
const LABELLED: Record<string, string> = {
  "gps.coordinates": "gpsCoordinates",
  "gps.latitude": "gpsLatitude",
  "gps.longitude": "gpsLongitude",
  "gps.altitude": "gpsAltitude",
  "gps.direction": "gpsDirection",
  "gps.timestamp": "gpsTimestamp",
  "camera.make": "cameraMake",
  "camera.model": "cameraModel",
  "camera.lensMake": "lensMake",
  "camera.lensModel": "lensModel",
  "camera.focalLength": "focalLength",
  "camera.focalLength35mm": "focalLength35mm",
  "camera.aperture": "aperture",
  "camera.shutter": "shutter",
  "camera.iso": "iso",
  "camera.exposureBias": "exposureBias",
  "camera.meteringMode": "meteringMode",
  "camera.flash": "flash",
  "camera.whiteBalance": "whiteBalance",
  "camera.bodySerial": "bodySerial",
  "camera.lensSerial": "lensSerial",
  "camera.makerNote": "makerNote",
  "datetime.original": "dateOriginal",
  "datetime.digitized": "dateDigitized",
  "datetime.modified": "dateModified",
  "datetime.timezone": "timezone",
  "meta.comment": "comment",
  "software.name": "software",
  "software.artist": "artist",
  "software.copyright": "copyright",
  "software.description": "description",
  "software.userComment": "userComment",
  "file.format": "format",
  "file.dimensions": "dimensions",
  "file.orientation": "orientation",
  "file.bitDepth": "bitDepth",
  "file.colorSpace": "colorSpace",
  "file.iccProfile": "iccProfile",
  "file.embeddedThumbnail": "embeddedThumbnail",
  "xmp.creatorTool": "xmpCreatorTool",
  "xmp.createDate": "xmpCreateDate",
  "xmp.modifyDate": "xmpModifyDate",
  "xmp.creator": "xmpCreator",
  "xmp.rights": "xmpRights",
  "xmp.description": "xmpDescription",
  "xmp.softwareAgent": "xmpSoftwareAgent",
  "xmp.editHistory": "xmpEditHistory",
  "iptc.byline": "iptcByline",
  "iptc.copyright": "iptcCopyright",
  "iptc.city": "iptcCity",
  "iptc.province": "iptcProvince",
  "iptc.country": "iptcCountry",
  "iptc.caption": "iptcCaption",
  "iptc.keywords": "iptcKeywords",
};

export const fieldLabelKey = (field: ExifField): string | null =>
  Object.hasOwn(LABELLED, field.key) ? `exif.field.${LABELLED[field.key]}` : null;

// The list's filters: GPS and metadata go by the source's report; "clean" also takes what a run cleaned.
export const EXIF_FILTERS = ["all", "gps", "risk", "clean"] as const;
export type ExifFilter = (typeof EXIF_FILTERS)[number];

export function matchesFilter(item: ExifItem, filter: ExifFilter): boolean {
  switch (filter) {
    case "all":
      return true;
    case "gps":
      return item.report?.hasGps === true;
    case "risk":
      return item.report?.hasRemovableAll === true;
    case "clean":
      return item.status === "done" || item.report?.hasRemovableAll === false;
  }
}

export function filterCounts(items: readonly ExifItem[]): Record<ExifFilter, number> {
  const counts = { all: 0, gps: 0, risk: 0, clean: 0 };
  for (const item of items) for (const filter of EXIF_FILTERS) if (matchesFilter(item, filter)) counts[filter] += 1;
  return counts;
}

// The arrow keys walk the shown list: from nothing to the first item, held at both ends.
export function steppedSelection(ids: readonly string[], current: string | null, step: 1 | -1): string | null {
  if (ids.length === 0) return null;
  const index = current === null ? -1 : ids.indexOf(current);
  if (index < 0) return ids[0];
  return ids[Math.min(ids.length - 1, Math.max(0, index + step))];
}

// After the selected item leaves the list, the one now at its place, or else the last one.
export function selectionAfterRemoval(ids: readonly string[], removed: string, current: string | null): string | null {
  if (current !== removed) return current;
  const index = ids.indexOf(removed);
  const rest = ids.filter((id) => id !== removed);
  if (rest.length === 0) return null;
  return rest[Math.min(Math.max(index, 0), rest.length - 1)];
}

// The inspect batches under way, each with the listed item every one of its paths was sent for.
// Progress events name only a path: after "Clear list" (or a removal) and the same file added
// again, an event for that path may come from the batch of the item that is gone, so events for
// a path that a batch holds for an item no longer listed are dropped; the new batch's own answer
// fills the new item in.
export type InspectBatch = ReadonlyMap<string, string>; // path -> item id

export function inspectTarget(
  batches: readonly InspectBatch[],
  path: string,
  listed: ReadonlySet<string>,
  from?: InspectBatch,
): string | null {
  if (from) {
    const id = from.get(path);
    return id !== undefined && listed.has(id) ? id : null;
  }
  let target: string | null = null;
  for (const batch of batches) {
    const id = batch.get(path);
    if (id === undefined) continue;
    if (!listed.has(id)) return null;
    target = id;
  }
  return target;
}

// The toast that closes a clean, the first that applies: a cancel, failures, cleaned files, all
// skipped. Skipped files come back as outcomes, so they are told apart here.
export function exifClosing(counts: BatchCounts, outcomes: readonly ExifOutcome[], sizeText: (bytes: number) => string): ClosingToast {
  if (counts.commandError !== undefined) {
    return { kind: "error", key: "exif.error.cleanFailed", count: 0, description: counts.commandError };
  }
  const done = outcomes.filter((o) => !o.skipped);
  const skipped = outcomes.length - done.length;
  const removed = done.reduce((sum, o) => sum + o.metadataRemovedBytes, 0);
  if (counts.cancelled > 0) {
    return { kind: "info", key: "exif.toast.cancelled", count: done.length, values: { done: done.length, cancelled: counts.cancelled } };
  }
  if (counts.failed > 0) {
    return { kind: "warning", key: "exif.toast.partial", count: done.length, values: { done: done.length, failed: counts.failed } };
  }
  if (done.length > 0) return { kind: "success", key: "exif.toast.done", count: done.length, values: { saved: sizeText(removed) } };
  return { kind: "info", key: "exif.toast.allSkipped", count: skipped };
}
