// The one update dialog: checking, up to date, what's new, downloading, ready, installing,
// failed.
import { ArrowRight, CircleCheck } from "lucide-react";
import { desktop } from "../commands";
import type { AppInfo } from "../commands/types";
import { Modal } from "../components/Modal";
import { Spinner } from "../components/Spinner";
import { useI18n } from "../i18n/I18nProvider";
import { documentTag } from "../i18n/languages";
import { formatBytes, formatPercent } from "../lib/format";
import { openSite, siteDomain } from "../shell/links";
import { FALLBACK_VERSION } from "../settings/AboutContent";
import { formatReleaseDate, releaseNotesFor } from "./releaseNotes";
import { shownPercent, useUpdates } from "./UpdateProvider";

// Runs of bullet lines become one list.
function Notes({ lines }: { lines: ReturnType<typeof releaseNotesFor> }) {
  const blocks: (string | string[])[] = [];
  for (const line of lines) {
    const last = blocks[blocks.length - 1];
    if (line.kind === "paragraph") blocks.push(line.text);
    else if (Array.isArray(last)) last.push(line.text);
    else blocks.push([line.text]);
  }
  return (
    <>
      {blocks.map((block, i) =>
        Array.isArray(block) ? (
          <ul key={i}>
            {block.map((text, j) => (
              <li key={j}>{text}</li>
            ))}
          </ul>
        ) : (
          <p key={i}>{block}</p>
        ),
      )}
    </>
  );
}

const KNOWN_STATES = ["available", "downloading", "ready", "installing", "error"];

export function UpdateDialog({ info }: { info: AppInfo | null }) {
  const { t, locale } = useI18n();
  const u = useUpdates();
  const showsNew = u.updateInfo !== null && KNOWN_STATES.includes(u.status);
  const ready = u.status === "ready" || u.status === "installing";
  const current = u.updateInfo?.currentVersion ?? info?.version ?? FALLBACK_VERSION;
  const title = ready ? t("update.dialog.titleReady") : showsNew ? t("update.dialog.titleAvailable") : t("update.dialog.title");
  const date = formatReleaseDate(u.updateInfo?.date, documentTag(locale));
  const percent = shownPercent(u.percent);
  const percentText = formatPercent(percent);
  const notes = releaseNotesFor(u.updateInfo?.rawBody, locale);

  const subtitle = showsNew ? (
    <span className="update-versions">
      v{current} <ArrowRight size={12} /> <strong>v{u.updateInfo!.version}</strong>
      {date && ` · ${date}`}
    </span>
  ) : (
    t("about.version", { version: current })
  );

  let body: JSX.Element;
  if (!desktop) body = <p>{t("update.desktopOnly")}</p>;
  else if (u.status === "checking")
    body = (
      <p className="update-status">
        <Spinner />
        {t("update.status.checking")}
      </p>
    );
  else if (u.status === "upToDate") {
    body = (
      <div className="update-status">
        <CircleCheck size={18} className="is-success" />
        <div>
          <div>{t("update.status.upToDate")}</div>
          <div className="settings-hint">{t("update.status.upToDateDetail", { version: current })}</div>
        </div>
      </div>
    );
  } else {
    const progressText = u.totalBytes
      ? `${formatBytes(u.downloadedBytes)} / ${formatBytes(u.totalBytes)} (${percentText})`
      : u.downloadedBytes > 0
        ? formatBytes(u.downloadedBytes)
        : percentText;
    body = (
      <>
        {showsNew && (
          <>
            <h3 className="settings-block-title">{t("update.notes.heading")}</h3>
            <div className="update-notes">{notes.length === 0 ? <p>{t("update.notes.empty")}</p> : <Notes lines={notes} />}</div>
          </>
        )}
        {u.status === "downloading" && (
          <div className="update-progress">
            <div className="update-status">
              <Spinner />
              {t("update.status.downloading")}
              <span className="update-bytes">{progressText}</span>
            </div>
            <div className={u.totalBytes === null && u.downloadedBytes > 0 ? "progress is-pulsing" : "progress"}>
              <div className="progress-bar" style={{ width: `${percent}%` }} />
            </div>
          </div>
        )}
        {ready && (
          <div className="update-ready">
            {u.status === "installing" ? (
              <p className="update-status">
                <Spinner />
                {t("update.status.installing")}
              </p>
            ) : (
              <p>{t("update.status.ready", { version: u.updateInfo?.version ?? "" })}</p>
            )}
            <p className="settings-hint">{t("update.readyHint")}</p>
          </div>
        )}
        {u.status === "error" && (
          <div className="update-error">
            <p className="is-error">{t("update.status.error")}</p>
            <p className="settings-hint">{u.error}</p>
            <button type="button" className="link-button" onClick={() => void openSite()}>
              {t("update.action.downloadWebsite", { site: siteDomain() })}
            </button>
          </div>
        )}
      </>
    );
  }

  const close = () => u.setDialogOpen(false);
  let actions: JSX.Element;
  if (!desktop || u.status === "checking" || u.status === "upToDate") {
    actions = (
      <button type="button" className="button" onClick={close}>
        {t("common.close")}
      </button>
    );
  } else if (u.status === "available") {
    actions = (
      <>
        <button type="button" className="button" onClick={close}>
          {t("update.action.later")}
        </button>
        <button type="button" className="button is-primary" onClick={() => void u.downloadUpdate()}>
          {t("update.action.download")}
        </button>
      </>
    );
  } else if (u.status === "downloading") {
    actions = (
      <>
        <button type="button" className="button" onClick={close}>
          {t("update.action.background")}
        </button>
        <button type="button" className="button is-primary" disabled>
          <Spinner />
          {t("update.action.downloading", { percent: percentText })}
        </button>
      </>
    );
  } else if (ready) {
    const installing = u.status === "installing";
    actions = (
      <>
        <button type="button" className="button" disabled={installing} onClick={close}>
          {t("update.action.laterRestart")}
        </button>
        <button type="button" className="button is-primary" disabled={installing} onClick={() => void u.installAndRestart()}>
          {installing ? t("update.action.restarting") : t("update.action.restart")}
        </button>
      </>
    );
  } else {
    actions = (
      <>
        <button type="button" className="button" onClick={close}>
          {t("common.close")}
        </button>
        <button type="button" className="button is-primary" onClick={u.retry}>
          {t("update.action.retry")}
        </button>
      </>
    );
  }

  return (
    <Modal
      id="update-dialog"
      open={u.dialogOpen}
      onOpenChange={u.setDialogOpen}
      title={title}
      description={subtitle}
      locked={u.status === "installing"}
      className="update-dialog"
    >
      <div className="update-body">{body}</div>
      <div className="modal-actions">{actions}</div>
    </Modal>
  );
}
