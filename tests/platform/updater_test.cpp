// The updater against a release feed on 127.0.0.1, with updates signed in the test by a key pair
// of its own: only an update whose minisign signature verifies is ever installed.

#include <gtest/gtest.h>

#include <sodium.h>
#include <sys/stat.h>

#include <fstream>

#include "platform/local_http.h"
#include "platform/minisign.h"
#include "platform/updater.h"
#include "support/test_app.h"

namespace velmora::test {
namespace {

std::string b64(const std::string& bytes) {
  // sodium's length counts a terminating zero byte: three input bytes need four characters, and
  // the function returns 5.
  std::string out(sodium_base64_encoded_len(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                    sodium_base64_VARIANT_ORIGINAL);
  // Drops that zero byte, which would otherwise end up inside the key and signature texts built
  // from this string.
  out.resize(out.size() - 1);
  return out;
}

// A minisign key pair made for the test; signs as the minisign tool does.
struct TestKey {
  unsigned char pk[crypto_sign_PUBLICKEYBYTES], sk[crypto_sign_SECRETKEYBYTES];
  std::string id;

  // The id is eight copies of id_byte, while the key pair is random. Two TestKeys with the same
  // id_byte therefore share an id but cannot verify each other's signatures. sodium_init comes
  // first and returns 1 when the library is already set up, hence the check for at least 0.
  explicit TestKey(char id_byte = 1) : id(8, id_byte) {
    EXPECT_GE(sodium_init(), 0);
    crypto_sign_keypair(pk, sk);
  }
  // The encoded part is 2 + 8 + 32 = 42 bytes: the algorithm tag, the key id and the public key.
  // That makes 56 base64 characters.
  std::string public_file() const {
    return "untrusted comment: minisign public key\n" + b64("Ed" + id + std::string(reinterpret_cast<const char*>(pk), 32)) + "\n";
  }
  // With prehash the signature covers the 64-byte BLAKE2b digest of the data and is tagged "ED";
  // without it the signature covers the data itself and is tagged "Ed". The tag has to match the
  // branch taken, because it tells the verifier which of the two to compute.
  std::string sign(const std::string& data, bool prehash = true, std::string comment = "timestamp:1") const {
    unsigned char sig[64];
    if (prehash) {
      unsigned char digest[64];
      crypto_generichash(digest, 64, reinterpret_cast<const unsigned char*>(data.data()), data.size(), nullptr, 0);
      crypto_sign_detached(sig, nullptr, digest, 64, sk);
    } else {
      crypto_sign_detached(sig, nullptr, reinterpret_cast<const unsigned char*>(data.data()), data.size(), sk);
    }
    const std::string s(reinterpret_cast<const char*>(sig), 64);
    // The second signature covers the first one's 64 bytes followed by the trusted comment, which
    // ties the comment to this very signature.
    const std::string global_message = s + comment;
    unsigned char global[64];
    crypto_sign_detached(global, nullptr, reinterpret_cast<const unsigned char*>(global_message.data()),
                         global_message.size(), sk);
    return "untrusted comment: signature\n" + b64(std::string(prehash ? "ED" : "Ed") + id + s) +
           "\ntrusted comment: " + comment + "\n" + b64(std::string(reinterpret_cast<const char*>(global), 64)) + "\n";
  }
};

TEST(Minisign, VerifiesBothFormsAndRejectsEverythingElse) {
  // other_id differs in both id and key. same_id_other_key has the default id of key but a pair of
  // its own, so it passes the id comparison and has to be caught by the signature itself.
  const TestKey key, other_id('2'), same_id_other_key;
  const auto pk = platform::read_minisign_public_key(b64(key.public_file()));
  ASSERT_TRUE(pk) << pk.error();
  ASSERT_TRUE(platform::read_minisign_public_key(key.public_file())) << "the key file's text as it is";
  const std::string data = "the new executable";
  EXPECT_TRUE(platform::verify_minisign(data, key.sign(data), *pk));
  EXPECT_TRUE(platform::verify_minisign(data, key.sign(data, false), *pk));
  EXPECT_TRUE(platform::verify_minisign(data, b64(key.sign(data)), *pk)) << "as release feeds carry it";

  // The replacement leaves the signature over the data intact, so the failure can come from the
  // comment's signature alone.
  std::string forged_comment = key.sign(data);
  forged_comment.replace(forged_comment.find("timestamp:1"), 11, "timestamp:2");
  const std::vector<std::pair<std::string, std::string>> rejected = {
      {key.sign(data + "!"), "the update's signature does not verify"},
      {other_id.sign(data), "the update was signed with a different key"},
      {same_id_other_key.sign(data), "the update's signature does not verify"},
      {forged_comment, "the update's trusted comment does not verify"},
      {"untrusted comment: x\nAAAA\ntrusted comment: y\nAAAA\n", "the update signature is malformed"},
      {"", "the update signature is malformed"},
  };
  // The exact text is compared because it tells which check refused the update; a bare failure
  // would also pass if the wrong check had fired.
  for (const auto& [signature, error] : rejected) {
    auto r = platform::verify_minisign(data, signature, *pk);
    ASSERT_FALSE(r) << error;
    EXPECT_EQ(r.error(), error);
  }
  EXPECT_FALSE(platform::read_minisign_public_key("not a key"));
}

TEST(Minisign, TheBuildsPublicKeyIsAMinisignKey) {
  auto settings = platform::default_updater_settings("1.0.5");
  EXPECT_TRUE(platform::read_minisign_public_key(settings.public_key)) << settings.public_key;
  // The length is pinned as well, so a different form of the key shows up here even if it still
  // parses.
  EXPECT_EQ(settings.public_key.size(), 152u);
}

TEST(Updater, VersionsAndTheFeed) {
  // The third value is the expected sign. Numeric parts compare as numbers, so 10 is above 9 and
  // beta.2 is below beta.10. A pre-release ranks below its release, a word ranks above a number,
  // and what follows "+" does not count.
  const std::vector<std::tuple<std::string, std::string, int>> versions = {
      {"1.0.6", "1.0.5", 1},  {"1.0.5", "1.0.5", 0},       {"1.0.10", "1.0.9", 1}, {"v2.0.0", "1.9.9", 1},
      {"1.1.0-beta.1", "1.1.0", -1}, {"1.1.0-beta.2", "1.1.0-beta.10", -1}, {"1.1.0-alpha", "1.1.0-1", 1},
      {"1.0.5+build.7", "1.0.5", 0},
  };
  for (const auto& [a, b, sign] : versions) {
    auto r = platform::compare_versions(a, b);
    ASSERT_TRUE(r) << a;
    // Reduces the result to -1, 0 or 1, so the test relies on its sign and not its size: 5 gives 1
    // - 0 = 1.
    EXPECT_EQ((*r > 0) - (*r < 0), sign) << a << " vs " << b;
  }
  EXPECT_FALSE(platform::compare_versions("1.0", "1.0.0"));

  // Reading a feed is tested here with just the running version and the platform name filled in.
  platform::UpdaterSettings s{"", "", "1.0.5", "linux-x86_64", ""};
  const std::string feed =
      R"({"version":"1.0.6","date":"2026-01-31","notes":"- faster","builds":{"linux-x86_64":{"url":"u","signature":"s"}}})";
  auto release = platform::read_release_feed(feed, s);
  ASSERT_TRUE(release && *release) << (release ? "" : release.error());
  EXPECT_EQ((*release)->url, "u");
  EXPECT_EQ((*release)->notes, "- faster");
  // The outer result holds a value and the inner one is empty: being up to date is not an error,
  // even though this feed lists no builds.
  EXPECT_FALSE(*platform::read_release_feed(R"({"version":"1.0.5"})", s)) << "up to date";
  EXPECT_EQ(platform::read_release_feed(R"({"version":"1.0.7","builds":{}})", s).error(),
            "the release feed has no build for linux-x86_64");
  EXPECT_EQ(platform::read_release_feed("[]", s).error(), "the release feed is not a JSON object");
}

class UpdaterFlow : public testing::Test {
 protected:
  // The server and the key are members and so exist before SetUp runs, which lets the settings
  // take the server's port and the key's public half.
  void SetUp() override {
    installed = dir.path() / "bin" / "velmora";
    std::filesystem::create_directories(installed.parent_path());
    std::ofstream(installed) << "old build";
    ::chmod(installed.c_str(), 0755);
    settings = {server.url("/releases/latest.json"), b64(key.public_file()), "1.0.5", "linux-x86_64", installed};
  }
  // Publishes version 1.0.6, one above the 1.0.5 in the settings, so check() finds an update. The
  // signature is passed as minisign text and wrapped in base64 here. Calling it again replaces
  // both the build and the feed.
  void publish(const std::string& build, const std::string& signature) {
    server.set("/downloads/velmora", build);
    OJson feed = {{"version", "1.0.6"},
                  {"date", "2026-01-31T00:00:00Z"},
                  {"notes", "Faster exports"},
                  {"builds", {{"linux-x86_64", {{"url", server.url("/downloads/velmora")}, {"signature", b64(signature)}}}}}};
    server.set("/releases/latest.json", feed.dump());
  }
  static std::string read(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  TempDir dir;
  LocalHttpServer server;
  TestKey key;
  std::filesystem::path installed;
  platform::UpdaterSettings settings;
};

TEST_F(UpdaterFlow, ChecksDownloadsVerifiesAndReplacesTheExecutable) {
  const std::string build(200'000, 'x');
  publish(build, key.sign(build));
  platform::Updater updater(settings);
  auto info = updater.check(std::chrono::seconds(10));
  ASSERT_TRUE(info) << info.error();
  // The whole text is compared, so the order of the fields counts too; the feed's "notes" come out
  // as "body".
  EXPECT_EQ(info->dump(), R"({"currentVersion":"1.0.5","version":"1.0.6","date":"2026-01-31T00:00:00Z","body":"Faster exports"})");

  std::optional<std::uint64_t> length;
  std::size_t received = 0;
  bool finished = false;
  // The three callbacks receive the announced length, the size of each piece and the end of the
  // download. Pieces are summed, since their number and sizes are not fixed.
  ASSERT_TRUE(updater.download({[&](auto l) { length = l; }, [&](std::size_t n) { received += n; }, [&] { finished = true; }}));
  EXPECT_EQ(length, build.size());
  EXPECT_EQ(received, build.size());
  EXPECT_TRUE(finished);
  ASSERT_TRUE(updater.install());
  EXPECT_EQ(read(installed), build);
  struct stat st {};
  ::stat(installed.c_str(), &st);
  // The mask removes the file type bits. The mode must match the 0755 that SetUp gave the old
  // executable, or the new one could not be started.
  EXPECT_EQ(st.st_mode & 0777, 0755u);
  for (const auto& e : std::filesystem::directory_iterator(installed.parent_path()))
    EXPECT_EQ(e.path().filename(), "velmora") << "no temporary file is left behind";
}

TEST_F(UpdaterFlow, AnUpdateThatDoesNotVerifyIsNeverInstalled) {
  const std::string build = "a build that someone changed";
  // The key is the right one but signed other bytes, so the id matches and the signature check has
  // to refuse.
  publish(build, key.sign("the build that was signed"));
  platform::Updater updater(settings);
  ASSERT_TRUE(updater.check(std::chrono::seconds(10)));
  EXPECT_EQ(updater.download({}).error(), "the update's signature does not verify");
  // A refused download leaves nothing behind for install(), which is why the old build is still in
  // place below.
  EXPECT_EQ(updater.install().error(), "no verified update to install: download it first");
  EXPECT_EQ(read(installed), "old build");

  TestKey stranger('9');
  publish(build, stranger.sign(build));
  // The feed has changed, so it is checked again to pick up the stranger's signature before the
  // next download.
  ASSERT_TRUE(updater.check(std::chrono::seconds(10)));
  EXPECT_EQ(updater.download({}).error(), "the update was signed with a different key");
}

TEST_F(UpdaterFlow, UpToDateMissingFeedsAndUnwritableFolders) {
  // Nothing has been published yet, so the server answers 404 for the feed.
  platform::Updater none(settings);
  auto missing = none.check(std::chrono::seconds(10));
  ASSERT_FALSE(missing);
  EXPECT_NE(missing.error().find("HTTP status 404"), std::string::npos) << missing.error();
  EXPECT_EQ(none.download({}).error(), "no update to download: check for updates first");

  server.set("/releases/latest.json", R"({"version":"1.0.5"})");
  auto current = none.check(std::chrono::seconds(10));
  ASSERT_TRUE(current);
  // A successful check without an update is a JSON null, distinct from the error that the missing
  // feed gave.
  EXPECT_TRUE(current->is_null());

  // The parent folder does not exist; the error has to name that folder and not the executable.
  auto refused = platform::install_executable(dir.path() / "no-such-folder" / "velmora", "bytes");
  ASSERT_FALSE(refused);
  EXPECT_TRUE(refused.error().starts_with("cannot install the update: " + (dir.path() / "no-such-folder").string() +
                                          " is not writable"))
      << refused.error();
}

}  // namespace
}  // namespace velmora::test
