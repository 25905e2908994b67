// The setup hook's order, the window theme, the menu and the desktop commands (with a stand-in
// shell and a stand-in xdg-open).

#include <gtest/gtest.h>

#include <fstream>

#include "app/menu.h"
#include "app/shell_commands.h"
#include "app/theme.h"
#include "app/shell_host_fake.h"
#include "support/fake_programs.h"
#include "support/test_app.h"

namespace velmora::test {
namespace {

// A file that cannot be opened reads as an empty string, so comparing with the expected word also
// catches a missing file.
std::string read_file(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The folder is created first because a new TestApp has none, and opening the stream would fail
// without it.
void save_theme_file(TestApp& t, const std::string& content) {
  auto path = *window_theme_path(t.app());
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << content;
}

TEST(SetupHook, MenuThenSavedThemeThenMaximiseThenShow) {
  struct Case {
    std::optional<std::string> file;
    std::string theme_step;
    Rgba colour;
  };
  // Blanks around the word are trimmed, so "dark\n" counts as dark, but case matters and "Dark"
  // falls back to system. So do an empty file, a missing one and bytes that are not UTF-8. The
  // fake desktop reports no theme of its own here, and system then means white.
  const std::vector<Case> cases = {
      {"dark\n", "theme dark", kOpaqueBlack},  {"  light ", "theme light", kOpaqueWhite},
      {"Dark", "theme system", kOpaqueWhite},  {"", "theme system", kOpaqueWhite},
      {std::nullopt, "theme system", kOpaqueWhite}, {"\xff\xfe", "theme system", kOpaqueWhite},
  };
  for (const auto& c : cases) {
    TestApp t;
    FakeHost host;
    t.app().set_window_host(&host);
    if (c.file) save_theme_file(t, *c.file);
    setup_app(t.app());
    // The whole log is compared, so an extra step fails as well as a wrong order. With show last,
    // the window first appears already coloured and maximised.
    EXPECT_EQ(host.log, (std::vector<std::string>{"menu", c.theme_step, "maximize", "show"})) << c.file.value_or("(none)");
    EXPECT_EQ(host.main.window_colour, c.colour);
    EXPECT_EQ(host.main.view_colour, c.colour);
  }
}

TEST(SetupHook, AMaximisedWindowIsLeftAloneAndNoMainWindowSkipsItsSteps) {
  TestApp t;
  FakeHost host;
  host.main.maximized = true;
  t.app().set_window_host(&host);
  setup_app(t.app());
  // Only the maximise step drops out; the theme is still applied before the window is shown.
  EXPECT_EQ(host.log, (std::vector<std::string>{"menu", "theme system", "show"}));

  TestApp u;
  FakeHost windowless;
  windowless.has_main = false;
  u.app().set_window_host(&windowless);
  setup_app(u.app());
  // The menu belongs to the host and not to a window, so it is set even when there is no window to
  // theme or show.
  EXPECT_EQ(windowless.log, (std::vector<std::string>{"menu"}));
}

TEST(SetupHookDeathTest, AFailingMenuStopsStartUp) {
  // The statement runs in a child process, so the app and host are built inside it and the abort
  // leaves the test program running. The pattern is looked for in what the child writes to stderr.
  EXPECT_DEATH(
      {
        TestApp t;
        FakeHost host;
        host.menu_error = "no menu bar";
        t.app().set_window_host(&host);
        setup_app(t.app());
      },
      "Failed to setup app: no menu bar");
}

TEST(WindowTheme, SystemFollowsTheDesktopAndAWindowWithoutColourKeepsTheViewsToo) {
  std::vector<std::string> log;
  FakeWindow w(log);
  w.system = WindowTheme::Dark;
  apply_window_theme(w, "system");
  EXPECT_EQ(w.window_colour, kOpaqueBlack);
  // The window is still black from the call before, so white proves that the colour was set anew
  // and not just left alone. The unknown word "anything" is treated as system.
  w.system = std::nullopt;  // unreadable: white
  apply_window_theme(w, "anything");
  EXPECT_EQ(w.window_colour, kOpaqueWhite);
  EXPECT_EQ(w.theme, WindowTheme::System);

  FakeWindow stubborn(log);
  stubborn.background_settable = false;
  apply_window_theme(stubborn, "dark");
  EXPECT_EQ(stubborn.theme, WindowTheme::Dark);
  // The refusal affects colours only: the dark theme has been applied, yet the view's colour was
  // not even tried.
  EXPECT_FALSE(stubborn.view_colour) << "the web view's colour follows only a window colour that took";
}

TEST(WindowTheme, SetWindowThemeNormalisesWritesAndApplies) {
  TestApp t;
  FakeHost host;
  host.main.system = WindowTheme::Dark;
  t.app().set_window_host(&host);
  const auto path = *window_theme_path(t.app());
  // Makes sure the folder is really absent, or the next check could not show that the command
  // creates it.
  ASSERT_FALSE(std::filesystem::exists(path.parent_path()));

  EXPECT_EQ(*t.call("set_window_theme", {{"theme", "dark"}}), OJson(nullptr));
  EXPECT_EQ(read_file(path), "dark") << "the directory is created and the word has no line break";
  EXPECT_EQ(host.main.theme, WindowTheme::Dark);

  EXPECT_EQ(*t.call("set_window_theme", {{"theme", "Dark"}}), OJson(nullptr));
  // An unknown word is stored as "system" and not as it was sent, so the file holds a word that
  // the next start can read.
  EXPECT_EQ(read_file(path), "system");
  EXPECT_EQ(host.main.theme, WindowTheme::System);
  EXPECT_EQ(host.main.window_colour, kOpaqueBlack) << "system follows the desktop's dark scheme";

  // A configuration folder that cannot be written: the theme still applies.
  std::filesystem::remove_all(path.parent_path());
  // A plain file in the folder's place makes creating the folder fail for every user, even root,
  // whom folder permissions would not stop.
  std::ofstream(path.parent_path()) << "a file where the folder should be";
  // The failed write does not reach the caller: the answer is still null, and the theme has
  // changed.
  EXPECT_EQ(*t.call("set_window_theme", {{"theme", "light"}}), OJson(nullptr));
  EXPECT_EQ(host.main.theme, WindowTheme::Light);

  EXPECT_EQ(t.call("set_window_theme", {{"theme", 1}}).error(),
            "invalid args `theme` for command `set_window_theme`: invalid type: integer `1`, expected a string");
}

TEST(Menu, FiveSubmenusWithTheCustomItemsAndNoServicesOrHide) {
  const MenuBar bar = app_menu();
  std::vector<std::string> titles;
  for (const auto& s : bar.submenus) titles.push_back(s.title);
  EXPECT_EQ(titles, (std::vector<std::string>{"Velmora", "File", "Edit", "Window", "Help"}));
  std::vector<std::string> custom;
  for (const auto& s : bar.submenus)
    for (const auto& i : s.items)
      if (i.kind == MenuItem::Kind::Custom) custom.push_back(i.id + "|" + i.title + "|" + i.accelerator);
  // Each entry reads id, title, accelerator, so an item without a shortcut ends in a bare bar. The
  // ids matter to the event mapping tested below.
  EXPECT_EQ(custom, (std::vector<std::string>{"about|About Velmora|", "check-for-updates|Check for Updates\u2026|",
                                              "settings|Settings\u2026|CmdOrCtrl+,", "help-docs|Velmora Help|CmdOrCtrl+?"}));
  // Index 2 is Edit in the title order checked above; the separator counts as an item, which makes
  // seven.
  EXPECT_EQ(bar.submenus[2].items.size(), 7u) << "Undo, Redo, separator, Cut, Copy, Paste, Select All";
}

TEST(Menu, CustomItemsBecomeEventsWithANullPayload) {
  TestApp t;
  FakeHost host;
  t.app().set_window_host(&host);
  // The loop below calls the listener that this step hands to the host, so there is no point in
  // going on if it failed.
  ASSERT_TRUE(build_app_menu(t.app()));
  // Seven ids go in and four events come out: "quit", the capitalised "About" and the empty id are
  // ignored without an error.
  for (const char* id : {"about", "check-for-updates", "settings", "help-docs", "quit", "About", ""}) host.listener(id);
  std::vector<std::string> events;
  for (const auto& [name, payload] : t.events().events()) {
    events.push_back(name);
    EXPECT_TRUE(payload.is_null()) << name;
  }
  // Event names are not the item ids with a prefix: "check-for-updates" becomes check-updates, and
  // "help-docs" becomes open-docs.
  EXPECT_EQ(events, (std::vector<std::string>{"velmora://show-about", "velmora://check-updates",
                                              "velmora://show-settings", "velmora://open-docs"}));
}

TEST(Menu, HelpWithoutAMainWindowOpensTheDocumentationInTheBrowser) {
  TestApp t;
  FakeHost host;
  host.has_main = false;
  t.app().set_window_host(&host);
  {
    FakeProgram browser(t.home(), "xdg-open");
    handle_menu_event(t.app(), "help-docs");
    EXPECT_EQ(browser.arguments(), (std::vector<std::string>{std::string(kDocsUrl)}));
  }
  FakeProgram broken(t.home() / "broken", "xdg-open", 3);
  testing::internal::CaptureStderr();
  handle_menu_event(t.app(), "help-docs");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "[menu] failed to open URL: " + std::string(kDocsUrl) + "\n");
  // Neither the browser that opened nor the one that failed leads to an event; without a main
  // window, the failure appears only on stderr.
  EXPECT_TRUE(t.events().events().empty());
}

TEST(OpenExternalUrl, ChecksTheAddressAndOpensItAsOneArgument) {
  TestApp t;
  FakeProgram opener(t.home(), "xdg-open");
  const std::string scheme = "only http://, https://, and mailto: URLs are allowed";
  const std::string blank = "URL contains invalid whitespace or control characters";
  struct Case {
    std::string url;
    std::string error;  // empty: opened as `opened`
    std::string opened;
  };
  // Blanks at the ends are trimmed first, wide Unicode ones included, and then the scheme is
  // checked, and only then the inside. So three spaces shrink to nothing and fail on the scheme,
  // not as blanks. The scheme must stand in lower case at the very start, which also keeps
  // "--help" from reaching the opener as an option. Inside the address, a space, a tab, Unicode
  // blanks and control characters are all refused.
  const std::vector<Case> cases = {
      {"  https://velmora.app/a?b=c#d \n", "", "https://velmora.app/a?b=c#d"},
      {"\u3000http://x.test\u2003", "", "http://x.test"},
      {"mailto:hello@velmora.app", "", "mailto:hello@velmora.app"},
      {"HTTPS://velmora.app", scheme, ""},
      {"file:///etc/passwd", scheme, ""},
      {"javascript:alert(1)", scheme, ""},
      {"-https://velmora.app", scheme, ""},
      {"--help", scheme, ""},
      {"ftp://velmora.app", scheme, ""},
      {"velmora://localhost/", scheme, ""},
      {"   ", scheme, ""},
      {"https://velmora.app/a b", blank, ""},
      {"https://velmora.app/\ta", blank, ""},
      {"https://velmora.app/\u00a0x", blank, ""},
      {"https://velmora.app/\u0085x", blank, ""},
      {"https://velmora.app/\u2028x", blank, ""},
      {"https://velmora.app/\x01", blank, ""},
      {"https://velmora.app/\x7f", blank, ""},
  };
  std::vector<std::string> expected_runs;
  for (const auto& c : cases) {
    auto r = t.call("open_external_url", {{"url", c.url}});
    if (c.error.empty()) {
      // The error text is read only if the check fails, when there is an error to read.
      EXPECT_TRUE(r) << c.url << ": " << r.error();
      expected_runs.push_back(c.opened);
    } else {
      ASSERT_FALSE(r) << c.url;
      EXPECT_EQ(r.error(), c.error) << c.url;
    }
  }
  // Compared once after the loop: three accepted addresses must have left exactly three arguments,
  // in order and already trimmed.
  EXPECT_EQ(opener.arguments(), expected_runs) << "nothing is launched for a refused address";
}

TEST(OpenExternalUrl, ProgramFailuresHaveTheirOwnTexts) {
  TestApp t;
  {
    FakeProgram failing(t.home(), "xdg-open", 4);
    // Here the program starts and then fails: "failed to open", followed by the trimmed address.
    // When it cannot be started at all, as further down, the text is "cannot open" with the
    // system's reason.
    EXPECT_EQ(t.call("open_external_url", {{"url", " https://velmora.app "}}).error(),
              "failed to open URL: https://velmora.app");
  }
  const char* old = std::getenv("PATH");
  // Copied before PATH is changed, since setenv may invalidate the pointer that getenv returned.
  const std::string saved = old ? old : "";
  ::setenv("PATH", (t.home() / "empty").c_str(), 1);
  EXPECT_EQ(t.call("open_external_url", {{"url", "https://velmora.app"}}).error(),
            "cannot open URL: No such file or directory");
  // The home folder exists, so the error comes from starting the program and not from a missing
  // path.
  EXPECT_EQ(t.call("reveal_in_finder", {{"path", t.home().string()}}).error(),
            "cannot open Finder: No such file or directory");
  ::setenv("PATH", saved.c_str(), 1);
}

TEST(RevealInFinder, FileManagerFirstElseTheParentFolder) {
  TestApp t;
  // The space and the quotes in the name show that the path arrives whole, without being split or
  // quoted anew.
  const auto photo = t.home() / "album" / "photo \"1\".jpg";
  std::filesystem::create_directories(photo.parent_path());
  std::ofstream(photo) << "x";
  FakeProgram opener(t.home(), "xdg-open");

  // A path that does not exist is refused before anything is launched; the empty argument list
  // checked further down covers this call too.
  EXPECT_EQ(t.call("reveal_in_finder", {{"path", (t.home() / "missing.jpg").string()}}).error(),
            "Finder could not reveal " + (t.home() / "missing.jpg").string());

  FakeHost host;
  t.app().set_window_host(&host);
  EXPECT_TRUE(t.call("reveal_in_finder", {{"path", (t.home() / "album" / "." / "photo \"1\".jpg").string()}}));
  // The "." in the middle is gone: the file manager receives the tidied path.
  EXPECT_EQ(host.shown, (std::vector<std::string>{photo.string()}));
  EXPECT_TRUE(opener.arguments().empty());

  host.file_manager_answers = false;
  EXPECT_TRUE(t.call("reveal_in_finder", {{"path", photo.string()}}));
  // The fallback opens the folder, because xdg-open on the photo itself would start an image
  // viewer instead of showing where the file lies.
  EXPECT_EQ(opener.arguments(), (std::vector<std::string>{photo.parent_path().string()}));

  // The file manager still answers no, so with the opener failing as well both ways are used up,
  // and the error names the photo, not its folder.
  FakeProgram failing(t.home() / "f", "xdg-open", 1);
  EXPECT_EQ(t.call("reveal_in_finder", {{"path", photo.string()}}).error(), "Finder could not reveal " + photo.string());
}

TEST(CopyImage, NeedsADisplayAndGoesToTheShellsClipboard) {
  TestApp t;
  // No host has been set yet, which counts as having no display. The direct function below gives
  // the same text as the command.
  EXPECT_EQ(t.call("copy_image", {{"path", "/x.png"}}).error(), "cannot copy image: no display is available");
  EXPECT_EQ(shell::copy_image(t.app(), "/x.png").error(), "cannot copy image: no display is available");
  FakeHost host;
  t.app().set_window_host(&host);
  EXPECT_TRUE(t.call("copy_image", {{"path", "/x.png"}}));
  // The path goes to the shell unchanged.
  EXPECT_EQ(host.copied, (std::vector<std::string>{"/x.png"}));
}

}  // namespace
}  // namespace velmora::test
