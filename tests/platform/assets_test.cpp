// The asset table's lookup rules and the local-file scheme's scope, as the web view's requests
// reach them.

#include <gtest/gtest.h>

#include <brotli/encode.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "core/app_dirs.h"
#include "platform/assets.h"
#include "platform/local_files.h"
#include "platform/uri_list.h"
#include "support/test_app.h"

namespace velmora::test {
namespace {

// Checks three ways in which the web view reaches data: packed pages looked up by URL, local
// pictures opened through a scope of permitted places, and dropped file lists turned into paths.
// The table test packs its own entries with Brotli and compares what serve_asset answers. The file
// tests build a home and an outside folder in one temporary directory, point the environment at
// them before the scope is made, and compare status codes: 200 served, 400 unreadable URL, 403
// refused, 404 not there.
std::string brotli(const std::string& data) {
  std::string out(BrotliEncoderMaxCompressedSize(data.size()) + 16, '\0');
  std::size_t size = out.size();
  BrotliEncoderCompress(5, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, data.size(),
                        reinterpret_cast<const uint8_t*>(data.data()), &size, reinterpret_cast<uint8_t*>(out.data()));
  out.resize(size);
  return out;
}

TEST(AssetTable, RequestPathsFindTheirEntries) {
  const std::string page = brotli("<html>page</html>"), about = brotli("about"), docs = brotli("docs"),
                    script = brotli("export{}"), font = brotli(std::string("wOF2\0\1", 6));
  // Half a stream cannot be unpacked to its end, yet the entry is still found by its path.
  const std::string damaged = page.substr(0, page.size() / 2);
  const platform::AssetEntry entries[] = {{"/about.html", about},         {"/assets/a-1234abcd.js", script},
                                          {"/assets/broken.css", damaged}, {"/docs/index.html", docs},
                                          {"/fonts/x.woff2", font},        {"/index.html", page}};
  const platform::AssetTable table(entries);
  struct Case {
    std::string url;
    int status;
    std::string type;
    std::string body;
  };
  // A path may match as it stands, as a page (/about finds /about.html) or as a folder (/docs
  // finds /docs/index.html). What matches nothing, even a missing script, gets the start page with
  // status 200, so a path such as /settings/models reaches that page. The query and the fragment
  // are not part of the path, also when a ? stands inside the fragment.
  const std::vector<Case> cases = {
      {"velmora://localhost/", 200, "text/html", "<html>page</html>"},
      {"velmora://localhost", 200, "text/html", "<html>page</html>"},
      {"velmora://localhost/index.html", 200, "text/html", "<html>page</html>"},
      {"velmora://localhost/about", 200, "text/html", "about"},
      {"velmora://localhost/docs", 200, "text/html", "docs"},
      {"velmora://localhost/settings/models", 200, "text/html", "<html>page</html>"},
      {"velmora://localhost/assets/missing-0000.js", 200, "text/html", "<html>page</html>"},
      {"velmora://localhost/assets/a-1234abcd.js?v=2#top", 200, "text/javascript", "export{}"},
      {"velmora://localhost/assets/a-1234abcd.js#x?y", 200, "text/javascript", "export{}"},
      {"velmora://localhost/fonts/x.woff2", 200, "font/woff2", std::string("wOF2\0\1", 6)},
      {"velmora://localhost/../index.html", 200, "text/html", "<html>page</html>"},
  };
  for (const auto& c : cases) {
    auto r = platform::serve_asset(table, c.url);
    EXPECT_EQ(r.status, c.status) << c.url;
    EXPECT_EQ(r.content_type, c.type) << c.url;
    EXPECT_EQ(r.body, c.body) << c.url;
  }
  // An entry that is found but cannot be unpacked answers 500, and the start page does not stand
  // in for it. An empty table has no start page to fall back on and names it in the error.
  auto broken = platform::serve_asset(table, "velmora://localhost/assets/broken.css");
  EXPECT_EQ(broken.status, 500);
  EXPECT_TRUE(broken.body.starts_with("asset stream is damaged")) << broken.body;
  auto empty = platform::serve_asset(platform::AssetTable({}), "velmora://localhost/");
  EXPECT_EQ(empty.status, 500);
  EXPECT_EQ(empty.body, "asset not found: /index.html");
}

class LocalFiles : public testing::Test {
 protected:
  void SetUp() override {
    home = root.path() / "home";
    outside = root.path() / "elsewhere";
    std::filesystem::create_directories(home / "Pictures");
    std::filesystem::create_directories(outside);
    ::setenv("HOME", home.c_str(), 1);
    ::setenv("XDG_CACHE_HOME", (outside / "cache").c_str(), 1);
    std::filesystem::create_directories(outside / "cache" / "app.velmora.desktop" / "thumbnails");
    // This comes after the variables are set, because the scope is built from the folders they
    // name.
    scope = platform::default_file_scope(AppDirs());
  }
  void TearDown() override { ::setenv("HOME", old_home.c_str(), 1); }

  // Slashes are encoded too, so /a b becomes %2Fa%20b. The bytes are read as unsigned because
  // isalnum is undefined for negative values.
  std::string url(const std::filesystem::path& p) {
    std::string encoded;
    for (unsigned char c : p.string()) {
      if (std::isalnum(c) || c == '-' || c == '.' || c == '_') encoded += static_cast<char>(c);
      else encoded += fmt::format("%{:02X}", c);
    }
    return "asset://localhost/" + encoded;
  }
  void write(const std::filesystem::path& p, const std::string& bytes) { std::ofstream(p, std::ios::binary) << bytes; }
  int status_of(const std::string& u) {
    auto opened = platform::open_scoped_image(scope, u);
    if (!opened) return opened.error().status;
    ::close(opened->fd);
    return 200;
  }

  // Set while the fixture is constructed, so before SetUp changes HOME.
  std::string old_home = std::getenv("HOME") ? std::getenv("HOME") : "/";
  TempDir root;
  std::filesystem::path home, outside;
  platform::FileScope scope;
};

TEST_F(LocalFiles, ServesImagesInsideTheScopeByTheirRealPath) {
  const auto odd = home / "Pictures" / "a b#c%d?e.PNG";
  // Eight bytes: 0x89, three letters and four dots. The name holds a space, #, % and ?, which a
  // URL cannot carry as they are, and an extension in capitals that still gives image/png.
  write(odd, "\x89PNG....");
  auto opened = platform::open_scoped_image(scope, url(odd));
  ASSERT_TRUE(opened) << opened.error().message;
  char head[4];
  ASSERT_EQ(::read(opened->fd, head, 4), 4);
  EXPECT_EQ(std::string(head, 4), "\x89PNG");
  EXPECT_EQ(opened->content_type, "image/png");
  EXPECT_EQ(opened->size, 8u);
  ::close(opened->fd);

  const auto thumb = outside / "cache" / "app.velmora.desktop" / "thumbnails" / "0123456789abcdef01234567.jpg";
  write(thumb, "jpeg");
  EXPECT_EQ(status_of(url(thumb)), 200) << "the application's own previews load wherever XDG puts them";
  EXPECT_EQ(status_of("asset://localhost/" + odd.string().substr(0, odd.string().find('#')) + "%23c%25d%3Fe.PNG"), 200)
      << "a path with its slashes left as they are";
}

TEST_F(LocalFiles, RefusesEverythingElseBeforeReadingIt) {
  write(outside / "secret.png", "x");
  write(home / "notes.txt", "x");
  write(home / "Pictures" / "fine.jpg", "x");
  // Both links lie inside the scope under a picture's name. One leads out of it and the other to a
  // text file inside it, so both are judged by where they lead.
  std::filesystem::create_symlink(outside / "secret.png", home / "Pictures" / "link.png");
  std::filesystem::create_symlink(home / "notes.txt", home / "Pictures" / "notes.png");
  // A folder and a pipe are refused whatever their names. Opening a pipe to read normally waits
  // for a writer, so a plain open would hang here.
  std::filesystem::create_directory(home / "Pictures" / "folder.png");
  ::mkfifo((home / "Pictures" / "pipe.png").c_str(), 0600);
  struct Case {
    std::string url;
    int status;
  };
  // 403 is for what exists but is not allowed, 404 for a missing file inside the scope, and 400
  // for an escape cut short or a zero byte. An unencoded ?v=3 is a query and not part of the name.
  const std::vector<Case> cases = {
      {url(outside / "secret.png"), 403},
      {url(home / "Pictures" / ".." / ".." / "elsewhere" / "secret.png"), 403},
      {"asset://localhost/" + (home / "Pictures").string() + "/../../elsewhere/secret.png", 403},
      {url(home / "Pictures" / "link.png"), 403},
      {url(home / "notes.txt"), 403},
      {url(home / "Pictures" / "notes.png"), 403},
      {url(home / "Pictures" / "folder.png"), 403},
      {url(home / "Pictures" / "pipe.png"), 403},
      {url("/etc/passwd"), 403},
      {url(home / "missing.png"), 404},
      {"asset://localhost/%2Fhome%2", 400},
      {"asset://localhost/%2Fhome%00.png", 400},
      {url(home / "Pictures" / "fine.jpg") + "?v=3", 200},
  };
  for (const auto& c : cases) EXPECT_EQ(status_of(c.url), c.status) << c.url;
}

TEST_F(LocalFiles, TheCacheFolderIsInScopeWhenItIsMadeAfterStartUp) {
  // A first start: the cache folder outside HOME, and not there yet when the scope is made.
  const auto late = root.path() / "late";
  ::setenv("XDG_CACHE_HOME", (late / "cache").c_str(), 1);
  // Replaces the scope from SetUp. The folder is made only afterwards, so the scope has to cover a
  // path that does not exist yet.
  scope = platform::default_file_scope(AppDirs());
  const auto thumbnails = late / "cache" / "app.velmora.desktop" / "thumbnails";
  std::filesystem::create_directories(thumbnails);
  write(thumbnails / "0123456789abcdef01234567.jpg", "jpeg");
  write(late / "cache" / "beside.png", "x");
  EXPECT_EQ(status_of(url(thumbnails / "0123456789abcdef01234567.jpg")), 200);
  EXPECT_EQ(status_of(url(late / "cache" / "beside.png")), 403) << "only the application's own folder";
  ::setenv("XDG_CACHE_HOME", (outside / "cache").c_str(), 1);
}

TEST_F(LocalFiles, ChosenFilesOutsideTheRootsAreServedAndNothingAroundThem) {
  const auto picked = outside / "picked";
  const auto chosen_folder = outside / "folder";
  std::filesystem::create_directories(picked);
  std::filesystem::create_directories(chosen_folder / "deeper");
  write(picked / "chosen.jpg", "x");
  write(picked / "beside.jpg", "x");
  write(chosen_folder / "listed.png", "x");
  write(chosen_folder / "deeper" / "below.png", "x");
  write(outside / "around.png", "x");
  std::filesystem::create_symlink(picked / "chosen.jpg", outside / "alias.jpg");
  EXPECT_EQ(status_of(url(picked / "chosen.jpg")), 403) << "not before it is chosen";
  scope.grant(outside / "alias.jpg");  // chosen through a link: its real file is what is granted
  // A granted folder covers the files directly in it: listed.png is served, deeper/below.png is
  // not. A missing file can be granted as well; asking for it then gives 404, where around.png,
  // which exists but was not granted, gives 403.
  scope.grant(chosen_folder);
  scope.grant(outside / "missing.png");
  struct Case {
    std::filesystem::path path;
    int status;
  };
  const std::vector<Case> cases = {
      {picked / "chosen.jpg", 200},  {chosen_folder / "listed.png", 200},
      {picked / "beside.jpg", 403},  {chosen_folder / "deeper" / "below.png", 403},
      {outside / "around.png", 403}, {outside / "missing.png", 404},
  };
  for (const auto& c : cases) EXPECT_EQ(status_of(url(c.path)), c.status) << c.path;
}

TEST(UriList, DroppedFilesBecomePaths) {
  // Lines may end in CRLF or a bare LF, and the last needs no ending. The scheme is read without
  // regard to case, and the host may be empty or localhost. A comment, another host or scheme, a
  // path without its leading slash, a broken escape or a zero byte drops its own line and leaves
  // the rest. %E5%86%99 is the UTF-8 form of U+5199.
  const std::string list =
      "# dragged from the file manager\r\n"
      "file:///home/u/a%20b%23c.png\r\n"
      "file://localhost/home/u/%E5%86%99%E7%9C%9F.jpg\r\n"
      "FILE:///home/u/upper.webp\n"
      "file://otherhost/home/u/remote.png\r\n"
      "https://example.test/x.png\r\n"
      "file:relative.png\r\n"
      "file:///bad%zz.png\r\n"
      "file:///nul%00.png\r\n"
      "\r\n"
      "file:///last";
  EXPECT_EQ(platform::paths_from_uri_list(list),
            (std::vector<std::string>{"/home/u/a b#c.png", "/home/u/\u5199\u771f.jpg", "/home/u/upper.webp", "/last"}));
  // A path made into a URI and read back must be unchanged, also with reserved characters and one
  // beyond ASCII.
  const std::string odd = "/tmp/a b#c%d?e\u00e9.png";
  EXPECT_EQ(platform::paths_from_uri_list(platform::file_uri(odd)), (std::vector<std::string>{odd}));
}

}  // namespace
}  // namespace velmora::test
