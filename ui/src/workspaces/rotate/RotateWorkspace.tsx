// The rotate and flip tool: every card with its own orientation, written as new files or in place.
import { RotateCw } from "lucide-react";
import { useMemo } from "react";
import { useI18n } from "../../i18n/I18nProvider";
import type { WorkspaceProps } from "../contract";
import { BatchScreen, screenTexts } from "../shared/batch";
import { updateItems } from "../shared/items";
import { RotateInspector } from "./RotateInspector";
import { SummaryBar } from "./SummaryBar";
import { summarize, withTransform } from "./state";
import { ROTATE_VIEW, RotateActions, useRotate, type CardActions } from "./tool";

const TEXTS = screenTexts({
  title: "tool.rotate.label",
  intakeTitle: "rotate.picker.title",
  hint: "rotate.picker.hint",
  formats: "rotate.picker.formats",
  dropFormats: "rotate.dropSupports",
  desktopOnly: "rotate.error.desktop",
});

const LAYOUTS = ["grid"] as const;

export default function RotateWorkspace({ active }: WorkspaceProps) {
  const { t } = useI18n();
  const model = useRotate(t);
  const summary = useMemo(() => summarize(model.items), [model.items]);
  const { edit } = model;
  const actions = useMemo<CardActions>(
    () => ({
      change: (id, next) => edit((list) => updateItems(list, new Set([id]), (item) => withTransform(item, next(item.transform)))),
    }),
    [edit],
  );
  return (
    <RotateActions.Provider value={actions}>
      <BatchScreen
        toolId="rotate"
        icon={RotateCw}
        active={active}
        t={t}
        model={model}
        view={ROTATE_VIEW}
        texts={TEXTS}
        layouts={LAYOUTS}
        layoutKey="velmora-rotate-layout"
        totalBytes={summary.totalBytes}
        summary={<SummaryBar summary={summary} t={t} />}
        inspector={<RotateInspector model={model} t={t} />}
      />
    </RotateActions.Provider>
  );
}
