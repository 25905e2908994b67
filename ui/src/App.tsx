import { useEffect, useState } from "react";
import { bridge, desktop } from "./bridge";

interface AppInfo {
  name: string;
  version: string;
  os: string;
  arch: string;
}

const MENU_EVENTS = [
  "velmora://show-about",
  "velmora://check-updates",
  "velmora://show-settings",
  "velmora://open-docs",
];

// A first page until the interface proper lands: the application's identity, read through the
// command bridge, and the last menu event the shell sent.
export function App() {
  const [info, setInfo] = useState<AppInfo | null>(null);
  const [error, setError] = useState<string | null>(null);
  const [lastEvent, setLastEvent] = useState<string | null>(null);

  useEffect(() => {
    const shell = bridge;
    if (!shell) return;
    shell.invoke<AppInfo>("app_info").then(setInfo, (e) => setError(String(e)));
    const ends = MENU_EVENTS.map((name) => shell.listen(name, () => setLastEvent(name)));
    return () => {
      for (const end of ends) end.then((unlisten) => unlisten(), () => {});
    };
  }, []);

  return (
    <main style={{ fontFamily: "sans-serif", padding: 32 }}>
      <img src="/logo.svg" alt="" width={48} height={48} />
      <h1 id="app-name">{info?.name ?? "Velmora"}</h1>
      {info && (
        <p id="app-version">
          Version {info.version} · {info.os} · {info.arch}
        </p>
      )}
      {!desktop && <p id="preview-note">Browser preview: the desktop application is not attached.</p>}
      {error && <p id="app-error">{error}</p>}
      <p id="last-event">{lastEvent ?? ""}</p>
    </main>
  );
}
