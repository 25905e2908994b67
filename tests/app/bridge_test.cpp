// What crosses between the page and the shell: the capability, the call and reply texts, event
// scripts, and the path helpers among the shell commands.

#include <gtest/gtest.h>

#include "app/bridge_protocol.h"
#include "app/capability.h"
#include "app/shell_paths.h"
#include "support/test_app.h"

namespace velmora::test {
namespace {

// Three things must hold together: the window label, the page being the app's own, and the command
// name. Each is broken in turn below while the other two stay good.
TEST(Capability, GrantsTheMainWindowsShellCommandsOnlyToTheAppsOwnPages) {
  const Capability& cap = shell_capability();
  for (const char* allowed : {"window.close", "window.minimize", "window.toggle_maximize", "window.start_dragging",
                              "dialog.open", "dialog.save", "process.restart", "process.exit", "updater.check",
                              "updater.install", "event.listen", "event.unlisten", "path.join"})
    EXPECT_TRUE(check_shell_command(cap, "main", true, allowed)) << allowed;
  // "Window.close" differs from an allowed name only in its capital letter, so names must match
  // exactly. The empty name leaves two spaces in a row in the expected text, since the name is
  // simply joined in.
  for (const char* refused : {"window.set_size", "window.set_title", "window.create", "shell.open", "fs.read_file",
                              "clipboard.write_text", "http.fetch", "test.drop", "Window.close", ""}) {
    auto r = check_shell_command(cap, "main", true, refused);
    ASSERT_FALSE(r) << refused;
    EXPECT_EQ(r.error(), "shell command " + std::string(refused) + " is not allowed for window main");
  }
  EXPECT_EQ(check_shell_command(cap, "second", true, "window.close").error(),
            "shell command window.close is not allowed for window second");
  // Label and command are both allowed here, so the refusal comes from the page alone, and its
  // text names the page instead of the window.
  EXPECT_EQ(check_shell_command(cap, "main", false, "window.close").error(),
            "shell command window.close is not allowed for this page");
}

// In order: the command list is absent, the windows are a string where an array is needed, and one
// key appears twice, which many JSON readers would let through.
TEST(Capability, BrokenDocumentsAreRefused) {
  EXPECT_FALSE(read_capability(R"({"identifier":"x","windows":["main"]})"));
  EXPECT_FALSE(read_capability(R"({"identifier":"x","windows":"main","commands":[]})"));
  EXPECT_FALSE(read_capability(R"({"identifier":"x","identifier":"y","windows":[],"commands":[]})"));
}

TEST(PageCall, ReadsTheTwoKindsAndRefusesEverythingElse) {
  auto invoke = read_page_call(R"({"kind":"invoke","cmd":"app_info","args":{"a":1}})");
  ASSERT_TRUE(invoke) << invoke.error();
  EXPECT_EQ(invoke->kind, PageCallKind::Invoke);
  EXPECT_EQ(invoke->command, "app_info");
  EXPECT_EQ(invoke->args, Json({{"a", 1}}));
  auto shell = read_page_call(R"({"kind":"shell","cmd":"window.close","args":null})");
  ASSERT_TRUE(shell);
  EXPECT_EQ(shell->kind, PageCallKind::Shell);
  // Null arguments arrive as an empty object, so the code behind the call has no separate null
  // case to handle.
  EXPECT_EQ(shell->args, Json::object());

  // Each pair is a message and the start of its error. In the UTF-8 case the byte c3 opens a
  // two-byte character, but 28 is a plain "(" and cannot continue it. The last message is one byte
  // over the limit and all spaces, so it would be reported as "not JSON" if the size were not
  // checked first.
  const std::vector<std::pair<std::string, std::string>> bad = {
      {"", "message from the page is not JSON"},
      {"[1]", "message from the page must be an object"},
      {R"({"cmd":"app_info"})", "message from the page has no known kind"},
      {R"({"kind":"eval","cmd":"x"})", "message from the page has no known kind"},
      {R"({"kind":"invoke"})", "message from the page has no command name"},
      {R"({"kind":"invoke","cmd":7})", "message from the page has no command name"},
      {R"({"kind":"invoke","cmd":"app_info","args":[1]})", "the arguments of app_info must be an object"},
      {"{\"kind\":\"invoke\",\"cmd\":\"\xc3\x28\"}", "message from the page is not valid UTF-8"},
      {std::string(kMaxPageMessageBytes + 1, ' '), "message from the page is too large"},
  };
  for (const auto& [text, error] : bad) {
    auto r = read_page_call(text);
    // The cut to 40 characters keeps the oversized message from flooding the test output.
    ASSERT_FALSE(r) << text.substr(0, 40);
    EXPECT_TRUE(r.error().starts_with(error)) << r.error();
  }
}

TEST(PageCall, RepliesAndEventScriptsAreAlwaysValidText) {
  // The ordered JSON type keeps b before a, as inserted; a sorting type would swap them.
  EXPECT_EQ(reply_text(OJson({{"b", 1}, {"a", 2}})), R"({"ok":{"b":1,"a":2}})");
  // A lone ff byte is not UTF-8, so it goes out as the replacement character U+FFFD, the bytes ef
  // bf bd.
  EXPECT_EQ(reply_text(fail("bad \"name\" \xff")), "{\"error\":\"bad \\\"name\\\" \xef\xbf\xbd\"}");
  OJson payload;
  payload["path"] = "/a/\xff.png";
  // The script tests for the receiving object before calling it, so on a page without that object
  // it does nothing. The event name is escaped like any JSON string, so a quote in it cannot end
  // the literal early.
  EXPECT_EQ(event_script("velmora://x\"y", payload),
            "window.__VELMORA__&&window.__VELMORA__.__deliver(\"velmora://x\\\"y\",{\"path\":\"/a/\xef\xbf\xbd.png\"})");
}

TEST(ShellPaths, PlainPathOperations) {
  TestApp t;
  struct Case {
    std::string command;
    Json args;
    OJson answer;
  };
  // The join case skips the empty part, giving /a/b/../c, which then folds to /a/c. An extension
  // comes back without its dot and only from the last one, and a name that merely starts with a
  // dot has none.
  const std::vector<Case> cases = {
      {"path.basename", {{"path", "/a/b/photo.png"}}, "photo.png"},
      {"path.basename", {{"path", "/a/b/"}}, "b"},
      {"path.basename", {{"path", "/"}}, ""},
      {"path.dirname", {{"path", "/a/b/photo.png"}}, "/a/b"},
      {"path.dirname", {{"path", "photo.png"}}, "."},
      {"path.extname", {{"path", "/a/photo.tar.gz"}}, "gz"},
      {"path.extname", {{"path", "/a/.profile"}}, ""},
      {"path.is_absolute", {{"path", "a/b"}}, false},
      {"path.normalize", {{"path", "/a/./b/../c/"}}, "/a/c"},
      {"path.join", {{"paths", {"/a", "b/", "", "../c"}}}, "/a/c"},
      {"path.resolve_directory", {{"directory", "appConfig"}}, (t.home() / "config" / "app.velmora.desktop").string()},
  };
  for (const auto& c : cases) {
    Result<OJson> out;
    // The returned bool says whether the name is a path command at all; the answer or the error
    // travels in `out`.
    ASSERT_TRUE(run_path_command(t.app(), c.command, c.args, out)) << c.command;
    ASSERT_TRUE(out) << c.command << ": " << out.error();
    EXPECT_EQ(*out, c.answer) << c.command << " " << c.args.dump();
  }
  Result<OJson> out;
  // A wrong argument type still returns true: the command was recognised, and its failure is in
  // `out`. False is kept for names that belong elsewhere, such as window.close below.
  EXPECT_TRUE(run_path_command(t.app(), "path.basename", {{"path", 3}}, out));
  EXPECT_FALSE(out);
  EXPECT_TRUE(run_path_command(t.app(), "path.resolve_directory", {{"directory", "root"}}, out));
  EXPECT_EQ(out.error(), "unknown folder root");
  EXPECT_FALSE(run_path_command(t.app(), "window.close", Json::object(), out));
}

}  // namespace
}  // namespace velmora::test
