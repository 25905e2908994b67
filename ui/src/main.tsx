// Start-up: the stored theme is already on the page (the inline script of index.html); choose
// the language and fetch its texts, then render.
import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import "./styles/index.css";
import { App } from "./App";
import { detectLocale, preferredLanguages } from "./i18n/detect";
import { dictionaries } from "./i18n/dictionaries";
import { I18nProvider } from "./i18n/I18nProvider";
import { LOCALE_KEY } from "./lib/preferences";
import { readStored } from "./lib/storage";
import { setPlatform, currentPlatform } from "./shell/platform";

setPlatform(currentPlatform());

const locale = detectLocale({ query: window.location.search, stored: readStored(LOCALE_KEY), preferred: preferredLanguages() });
if (locale !== "en") await dictionaries.load(locale).catch(() => {});

createRoot(document.getElementById("root")!).render(
  <StrictMode>
    <I18nProvider initialLocale={locale}>
      <App />
    </I18nProvider>
  </StrictMode>,
);
