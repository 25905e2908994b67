// The application frame: the rail, home or the current tool's workspace, and the dialogs. It
// asks the back end who it is, follows the menu's events and the settings shortcut.
import { Suspense, useCallback, useEffect, useRef, useState } from "react";
import { appInfo as fetchAppInfo, desktop, onOpenDocs, onShowAbout, onShowSettings } from "../commands";
import type { AppInfo } from "../commands/types";
import { useI18n } from "../i18n/I18nProvider";
import { PREFERENCES } from "../lib/preferences";
import { ModelDownloadPrompt, type PromptTarget } from "../models/ModelDownloadPrompt";
import { requiredModelsFor } from "../models/entries";
import { useModels } from "../models/ModelProvider";
import { AboutDialog } from "../settings/AboutDialog";
import { SettingsDialog, type SettingsSection } from "../settings/SettingsDialog";
import { UpdateDialog } from "../updates/UpdateDialog";
import { MODEL_TOOLS, WORKSPACES } from "../workspaces/registry";
import { isToolUnavailable, probeTools, useUnavailableTools } from "./availability";
import { Home } from "./Home";
import { openDocs } from "./links";
import { readPinnedTools, togglePinnedTool, writePinnedTools } from "./pins";
import { platformOfOs, setPlatform } from "./platform";
import { Rail, type View } from "./Rail";
import type { ToolId } from "./tools";

export function Frame() {
  const { locale } = useI18n();
  const models = useModels();
  const unavailable = useUnavailableTools();
  const [view, setView] = useState<View>("home");
  const viewRef = useRef<View>("home");
  const [opened, setOpened] = useState<ToolId[]>([]);
  const [pins, setPinsState] = useState<ToolId[]>(readPinnedTools);
  const [collapsed, setCollapsedState] = useState(() => PREFERENCES.railCollapsed.read());
  const [settings, setSettings] = useState<{ open: boolean; section: SettingsSection }>({ open: false, section: "appearance" });
  const [aboutOpen, setAboutOpen] = useState(false);
  const [prompt, setPrompt] = useState<PromptTarget | null>(null);
  const [info, setInfo] = useState<AppInfo | null>(null);
  const closePrompt = useCallback(() => setPrompt(null), []);
  const localeRef = useRef(locale);
  localeRef.current = locale;

  const setPins = useCallback((next: ToolId[]) => {
    setPinsState(next);
    writePinnedTools(next);
  }, []);
  const setCollapsed = (next: boolean) => {
    setCollapsedState(next);
    PREFERENCES.railCollapsed.write(next);
  };

  // Opening while open keeps the section the user is on.
  const openSettings = useCallback((section: SettingsSection = "appearance") => {
    setSettings((s) => (s.open ? s : { open: true, section }));
  }, []);

  const select = useCallback(
    (next: View) => {
      viewRef.current = next;
      setView(next);
      setPrompt(null);
      if (next === "home") return;
      setOpened((list) => (list.includes(next) ? list : [...list, next]));
      // A tool this build lacks asks for no model: there is nothing to run it with.
      void probeTools().then(() => {
        if (viewRef.current !== next || isToolUnavailable(next)) return;
        if (!models.loading && models.getMissingRequiredModels(next).length > 0) {
          setPrompt({ tool: next });
          return;
        }
        void models.refresh().then((list) => {
          if (viewRef.current !== next) return;
          if (requiredModelsFor(list, next).some((m) => !m.installed)) setPrompt({ tool: next });
        });
      });
    },
    [models],
  );

  useEffect(() => {
    let live = true;
    void fetchAppInfo().then((answer) => {
      if (!live || !answer) return;
      setInfo(answer);
      setPlatform(platformOfOs(answer.os));
    });
    return () => {
      live = false;
    };
  }, []);

  useEffect(() => {
    if (!desktop) return;
    const ends = [
      onShowAbout(() => setAboutOpen(true)),
      onShowSettings(() => openSettings("appearance")),
      onOpenDocs(() => void openDocs(localeRef.current)),
    ];
    return () => ends.forEach((end) => end());
  }, [openSettings]);

  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (!(event.metaKey || event.ctrlKey) || (event.key !== "," && event.code !== "Comma")) return;
      event.preventDefault();
      openSettings("appearance");
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, [openSettings]);

  return (
    <div className="frame">
      <Rail
        view={view}
        pins={pins}
        onPinsChange={setPins}
        collapsed={collapsed}
        onCollapsedChange={setCollapsed}
        onSelect={select}
        onOpenSettings={() => openSettings("appearance")}
      />
      <main className="view">
        {view === "home" && <Home pins={pins} onOpenTool={select} onTogglePin={(id) => setPins(togglePinnedTool(pins, id))} />}
        {opened.map((id) => {
          const Workspace = WORKSPACES[id];
          const request = (ids?: readonly string[]) => setPrompt(ids && ids.length > 0 ? { modelIds: ids } : { tool: id });
          return (
            <Suspense key={id} fallback={view === id ? <div className="workspace-loading" /> : null}>
              <Workspace
                active={view === id}
                onRequestModelDownload={MODEL_TOOLS.includes(id) && !unavailable.has(id) ? request : undefined}
              />
            </Suspense>
          );
        })}
      </main>
      <SettingsDialog
        open={settings.open}
        section={settings.section}
        info={info}
        onSectionChange={(section) => setSettings({ open: true, section })}
        onOpenChange={(open) => setSettings((s) => ({ ...s, open }))}
      />
      <AboutDialog open={aboutOpen} onOpenChange={setAboutOpen} info={info} />
      <ModelDownloadPrompt target={prompt} onClose={closePrompt} />
      <UpdateDialog info={info} />
    </div>
  );
}
