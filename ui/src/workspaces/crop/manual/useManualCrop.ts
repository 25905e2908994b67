// The manual mode's document, crop box, settings and export: one image framed by hand and
// written through `resize_image`.
import { useCallback, useEffect, useRef, useState } from "react";
import {
  assetUrl,
  cropAlphaSnapTargets,
  desktop,
  detectSubjectBounds,
  errorText,
  MODEL_REQUIRED_PREFIX,
  probeImages,
  resizeImage,
} from "../../../commands";
import type { TranslateFn } from "../../../i18n/I18nProvider";
import { baseName, dirName } from "../../../lib/paths";
import { notify } from "../../../shell/toast";
import { sourceFormatOf, type SourceFormat } from "../../shared/formats";
import { pickImage } from "../../shared/intake";
import { outputProblem, type OutputSettings, type SaveMode } from "../../shared/naming";
import { CROP_EXTENSIONS, cropOutputPath, outputFormatOf, type OutputChoice } from "../state";
import {
  aspectOf,
  clampBox,
  fitBox,
  flipBoxH,
  flipBoxV,
  mapRect,
  orientedSize,
  snapCandidates,
  turnBox,
  type Box,
  type Candidates,
  type RatioId,
  type Rotation,
} from "./box";
import { frameSubject } from "./frame";

export const MANUAL_SUFFIX = "-cropped";

export interface ManualDocument {
  path: string;
  name: string;
  directory: string;
  sizeBytes: number;
  width: number;
  height: number;
  src: string;
  format: SourceFormat | null;
  hasAlpha: boolean;
}

export interface ManualSettings {
  ratioId: RatioId;
  rotate: Rotation;
  flipH: boolean;
  flipV: boolean;
  resizeOutput: boolean;
  outputWidth: number;
  outputHeight: number;
  withoutEnlargement: boolean;
  outputFormat: OutputChoice;
  quality: number;
  background: string;
}

export const MANUAL_DEFAULTS: ManualSettings = {
  ratioId: "free",
  rotate: 0,
  flipH: false,
  flipV: false,
  resizeOutput: false,
  outputWidth: 800,
  outputHeight: 800,
  withoutEnlargement: false,
  outputFormat: "original",
  quality: 90,
  background: "#FFFFFF",
};
const OUTPUT_DEFAULTS: OutputSettings = { saveMode: "original", outputDir: null, suffixEnabled: false, suffix: MANUAL_SUFFIX };

export interface ExportResult {
  output: string;
  width: number;
  height: number;
  elapsedMs: number;
}

const keepRatio = (s: ManualSettings, box: Box): ManualSettings =>
  s.resizeOutput ? { ...s, outputHeight: Math.max(1, Math.round((s.outputWidth * box.height) / box.width)) } : s;

export interface ManualOptions {
  requestModel: () => void; // opens the model download prompt
}

export function useManualCrop(t: TranslateFn, options: ManualOptions) {
  const [doc, setDoc] = useState<ManualDocument | null>(null);
  const [box, setBoxState] = useState<Box | null>(null);
  const [settings, setSettingsState] = useState<ManualSettings>(MANUAL_DEFAULTS);
  const [output, setOutput] = useState<OutputSettings>(OUTPUT_DEFAULTS);
  const [loading, setLoading] = useState(false);
  const [exporting, setExporting] = useState(false);
  const [lastResult, setLastResult] = useState<ExportResult | null>(null);
  const [snapBoxes, setSnapBoxes] = useState<{ box: Box; priority: number }[] | null>(null);
  const [framing, setFraming] = useState(false);
  const openPath = useRef<string | null>(null);
  const optionsRef = useRef(options);
  optionsRef.current = options;

  const frame = doc ? orientedSize(doc.width, doc.height, settings.rotate) : null;
  const aspect = frame ? aspectOf(settings.ratioId, frame) : null;

  const setBox = useCallback((next: Box) => {
    setBoxState(next);
    setSettingsState((s) => keepRatio(s, next));
    setLastResult(null);
  }, []);

  const load = useCallback(
    async (path: string) => {
      setLoading(true);
      try {
        const [probe] = await probeImages([path]);
        const format = (probe?.format as SourceFormat | null) ?? sourceFormatOf(path);
        if (!probe || !format || !(probe.width > 0 && probe.height > 0)) {
          notify.error(t("toast.openError"), { description: probe?.error ?? t("crop.error.unsupported") });
          return;
        }
        const next: ManualDocument = {
          path,
          name: probe.name || baseName(path),
          directory: dirName(path),
          sizeBytes: probe.sizeBytes,
          width: probe.width,
          height: probe.height,
          src: assetUrl(path),
          format,
          hasAlpha: probe.hasAlpha,
        };
        openPath.current = path;
        setDoc(next);
        setSnapBoxes(null);
        setSettingsState((s) => {
          const f = orientedSize(next.width, next.height, 0);
          const fitted = fitBox(null, f, aspectOf(s.ratioId, f));
          setBoxState(fitted);
          return { ...s, rotate: 0, flipH: false, flipV: false, outputWidth: fitted.width, outputHeight: fitted.height };
        });
        setLastResult(null);
        notify.success(t("crop.manual.toast.loaded", { name: next.name }), { duration: 1500 });
      } catch (error) {
        notify.error(t("toast.openError"), { description: errorText(error) });
      } finally {
        setLoading(false);
      }
    },
    [t],
  );

  // Snap targets once per transparent PNG; an answer for a closed document is dropped.
  useEffect(() => {
    if (!doc || doc.format !== "png" || !doc.path) return;
    const path = doc.path;
    cropAlphaSnapTargets(path)
      .then((answer) => {
        if (openPath.current !== path || !answer || !answer.hasTransparency || !answer.contentBounds) return;
        const regions = (answer.regions as Box[] | undefined) ?? [];
        setSnapBoxes([{ box: answer.contentBounds, priority: 0 }, ...regions.map((r) => ({ box: r, priority: 1 }))]);
      })
      .catch((error) => console.warn("crop snap targets failed", error));
  }, [doc]);

  const candidates: Candidates | null =
    doc && snapBoxes
      ? snapCandidates(
          snapBoxes.map(({ box: b, priority }) => ({
            box: mapRect(b, { width: doc.width, height: doc.height }, settings.rotate, settings.flipH, settings.flipV),
            priority,
          })),
        )
      : null;

  const setSettings = useCallback((change: Partial<ManualSettings>) => {
    setSettingsState((s) => ({ ...s, ...change }));
    setLastResult(null);
  }, []);

  const chooseRatio = useCallback(
    (ratioId: RatioId) => {
      setSettings({ ratioId });
      if (frame && box) {
        const A = aspectOf(ratioId, frame);
        if (A !== null) setBox(fitBox(box, frame, A));
      }
    },
    [box, frame, setBox, setSettings],
  );

  const rotateBy = useCallback(
    (step: 90 | -90) => {
      if (!doc || !box || !frame) return;
      const rotate = ((((settings.rotate + step) % 360) + 360) % 360) as Rotation;
      const next = orientedSize(doc.width, doc.height, rotate);
      const turned = turnBox(box, frame, step);
      const A = aspectOf(settings.ratioId, next);
      setSettings({ rotate });
      setBox(A !== null ? fitBox(turned, next, A) : clampBox(turned, next));
    },
    [box, doc, frame, setBox, setSettings, settings.ratioId, settings.rotate],
  );

  const flip = useCallback(
    (axis: "h" | "v") => {
      if (!box || !frame) return;
      setSettings(axis === "h" ? { flipH: !settings.flipH } : { flipV: !settings.flipV });
      setBox(axis === "h" ? flipBoxH(box, frame) : flipBoxV(box, frame));
    },
    [box, frame, setBox, setSettings, settings.flipH, settings.flipV],
  );

  // The orientation and ratio the answer is framed in are the ones shown when it comes.
  const live = useRef({ doc, settings });
  live.current = { doc, settings };
  const autoFrame = useCallback(async () => {
    if (!desktop || !doc || !doc.format || !doc.path || framing || exporting) return;
    const path = doc.path;
    setFraming(true);
    try {
      const detection = await detectSubjectBounds(path, "auto");
      const { doc: now, settings: s } = live.current;
      if (openPath.current !== path || !now) return;
      const framed = frameSubject(detection, { width: now.width, height: now.height }, s, s.ratioId);
      setBox(framed);
      const key = detection.source === "fallbackCenter" ? "crop.manual.autoFrameFallback" : "crop.manual.autoFrameDone";
      notify.success(t(key), { duration: 1600 });
    } catch (error) {
      if (openPath.current !== path) return;
      const text = errorText(error);
      if (text.startsWith(MODEL_REQUIRED_PREFIX)) {
        notify.error(t("crop.auto.toast.modelNeeded"));
        optionsRef.current.requestModel();
      } else notify.error(t("crop.error.failed"), { description: text });
    } finally {
      setFraming(false);
    }
  }, [doc, exporting, framing, setBox, t]);

  const setOutputSettings = useCallback((change: Partial<OutputSettings>) => {
    setOutput((o) => ({ ...o, ...change }));
    setLastResult(null);
  }, []);

  const reset = useCallback(() => {
    setSettingsState(MANUAL_DEFAULTS);
    setOutput(OUTPUT_DEFAULTS);
    setLastResult(null);
    if (doc) setBoxState({ x: 0, y: 0, width: doc.width, height: doc.height });
    notify.success(t("toast.reset"), { description: `${t("tool.crop.label")} · ${t("crop.mode.manual")}`, duration: 1600 });
  }, [doc, t]);

  const exportCrop = useCallback(async () => {
    if (!doc || !box || exporting) return;
    const problem = outputProblem(output);
    if (problem) return void notify.error(t(problem === "noFolder" ? "compress.panel.noFolder" : "compress.panel.suffixHint"));
    const format = outputFormatOf(doc.format, settings.outputFormat);
    setExporting(true);
    try {
      const answer = await resizeImage({
        input: doc.path,
        output: cropOutputPath(doc, doc.format, format, output, MANUAL_SUFFIX),
        mode: {
          kind: "manual",
          left: box.x,
          top: box.y,
          width: box.width,
          height: box.height,
          outputWidth: settings.resizeOutput ? settings.outputWidth : null,
          outputHeight: settings.resizeOutput ? settings.outputHeight : null,
          rotate: settings.rotate,
          flipH: settings.flipH,
          flipV: settings.flipV,
        },
        withoutEnlargement: settings.withoutEnlargement,
        filter: "lanczos3",
        format,
        quality: settings.quality,
        background: settings.background,
        overwrite: false,
      });
      setLastResult(answer);
      notify.success(t("crop.manual.toast.exported", { width: answer.width, height: answer.height }));
    } catch (error) {
      notify.error(t("crop.error.failed"), { description: errorText(error) });
    } finally {
      setExporting(false);
    }
  }, [box, doc, exporting, output, settings, t]);

  const pick = useCallback(async () => {
    const path = await pickImage({ extensions: CROP_EXTENSIONS });
    if (path) await load(path);
  }, [load]);

  const close = useCallback(() => {
    openPath.current = null;
    setDoc(null);
    setBoxState(null);
    setSnapBoxes(null);
    setLastResult(null);
  }, []);

  const canExport = !!doc && !!doc.format && doc.path !== "" && !exporting && outputProblem(output) === null;
  const canAutoFrame = desktop && !!doc && !!doc.format && doc.path !== "" && !exporting && !framing;

  return {
    doc,
    box,
    frame,
    aspect,
    settings,
    output,
    loading,
    exporting,
    lastResult,
    candidates,
    canExport,
    framing,
    canAutoFrame,
    autoFrame,
    load,
    pick,
    close,
    setBox,
    setSettings,
    chooseRatio,
    rotateBy,
    flip,
    reset,
    exportCrop,
    setSaveMode: (saveMode: SaveMode) => setOutputSettings(saveMode === "custom" ? { saveMode, suffixEnabled: false } : { saveMode }),
    setSuffix: (suffix: string) => setOutputSettings({ suffix }),
    setSuffixEnabled: (suffixEnabled: boolean) => setOutputSettings({ suffixEnabled }),
    setOutputDir: (outputDir: string | null) => setOutputSettings({ outputDir }),
  };
}

export type ManualModel = ReturnType<typeof useManualCrop>;
