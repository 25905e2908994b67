// Downloads against a scripted server on 127.0.0.1: resume, retries, refusals, totals,
// verification and cancellation, with the partial file and the events each one leaves.
#include <gtest/gtest.h>

// Scripted replies name only the fields they set.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

#include <thread>

#include "loopback_http.h"
#include "model_test_app.h"
#include "models/commands.h"
#include "models/download.h"

namespace velmora::test {
namespace {

namespace fs = std::filesystem;
using models::ModelSpec;

constexpr const char* kPath = "/models/test-model.onnx";

// Size and digest both come from `body`, so the spec passes verification when a server sends those
// same bytes. Tests then alter one field to provoke one failure, or pass a different body than the
// one served.
ModelSpec test_spec(const std::string& url, std::string_view body) {
  ModelSpec spec;
  spec.id = "test-model";
  spec.tool_id = "remove-bg";
  spec.name = "Test Model";
  spec.file_name = "test-model.onnx";
  spec.url = url;
  spec.size_bytes = body.size();
  spec.sha256 = sha256_hex(body);
  spec.required = true;
  return spec;
}

// Serves `body`, honouring a range request with 206 and its Content-Range.
HttpReply serve_body(const HttpRequest& request, const std::string& body) {
  auto range = request.header("range");
  if (!range) return {.status = 200, .body = body};
  // Skips the six characters of "bytes=". From "bytes=70000-" this leaves "70000-", and the
  // conversion stops at the dash.
  const std::size_t from = std::stoull(range->substr(6));
  // The last position in Content-Range is inclusive, hence the minus one: resuming 204800 bytes at
  // 70000 gives "bytes 70000-204799/204800". The start must not lie beyond the body, or substr
  // throws.
  return {.status = 206,
          .headers = {{"Content-Range", "bytes " + std::to_string(from) + "-" + std::to_string(body.size() - 1) + "/" +
                                            std::to_string(body.size())}},
          .body = body.substr(from)};
}

// Calls the download function directly with a hand-made spec, because "test-model" is not in the
// compiled-in catalog and the commands could not find it. Each test builds its own, so files and
// events do not carry over.
struct Fixture {
  ModelTestApp app;
  fs::path final_path() const { return app.models_dir() / "test-model.onnx"; }
  fs::path part() const { return app.models_dir() / "test-model.onnx.part"; }
  // Blocks until the transfer has ended. Tests that act in the middle of one either run this on a
  // second thread or hook into the progress events.
  Result<models::ModelStatus> download(const ModelSpec& spec) {
    return models::download_model(models::commands::download_host(app.app()), app.manager(), spec);
  }
};

// The result refers into `events`, so the caller must keep that vector in a variable while using
// it. The fallback is static for the same reason: the reference stays valid when no event matches.
const OJson& first_of(const std::vector<OJson>& events, std::string_view phase) {
  for (const auto& e : events)
    if (e["phase"] == phase) return e;
  static const OJson none;
  return none;
}

TEST(Download, FullTransferInstallsTheVerifiedFileWithItsEvents) {
  // 300 * 1024 is 307200, the number written out in the expected events below.
  const std::string body = random_bytes(300 * 1024);
  LoopbackHttpServer server([&](const HttpRequest& r, std::size_t) { return serve_body(r, body); });
  Fixture f;
  auto status = f.download(test_spec(server.url(kPath), body));
  ASSERT_TRUE(status) << status.error();
  EXPECT_TRUE(status->installed);
  EXPECT_EQ(status->installed_bytes, body.size());
  EXPECT_FALSE(status->downloading);
  EXPECT_EQ(read_file(f.final_path()), body);
  EXPECT_FALSE(fs::exists(f.part()));

  const auto requests = server.requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].header("user-agent"), "Velmora/1.0.5");
  EXPECT_FALSE(requests[0].header("range")) << "no partial file, no range";

  const auto events = f.app.events().progress();
  ASSERT_GE(events.size(), 3u);
  // Comparing the dumped text is stricter than comparing values: 0.0 and 0 are equal as JSON
  // numbers but print differently.
  EXPECT_EQ(events.front().dump(), OJson::parse(R"({"modelId":"test-model","downloadedBytes":0,"totalBytes":307200,
      "percent":0.0,"phase":"downloading","error":null})").dump());
  double last = 0;
  // Stops before the last two events, which are "verifying" and "done". Until then the percentage
  // may not fall and stays at 99.9 or below, so 100 first appears with "verifying".
  for (std::size_t i = 0; i + 2 < events.size(); ++i) {
    EXPECT_EQ(events[i]["phase"], "downloading");
    EXPECT_GE(events[i]["percent"].get<double>(), last);
    EXPECT_LE(events[i]["percent"].get<double>(), 99.9);
    last = events[i]["percent"].get<double>();
  }
  EXPECT_EQ(events[events.size() - 2].dump(), OJson::parse(R"({"modelId":"test-model","downloadedBytes":307200,
      "totalBytes":307200,"percent":100.0,"phase":"verifying","error":null})").dump());
  EXPECT_EQ(events.back()["phase"], "done");
  EXPECT_EQ(events.back()["downloadedBytes"], 307200);
  EXPECT_FALSE(f.app.manager().is_downloading("test-model")) << "the registration ends with the transfer";
}

TEST(Download, UnsafeFileNamesAreRefusedBeforeAnything) {
  LoopbackHttpServer server([](const HttpRequest&, std::size_t) { return HttpReply{.body = "x"}; });
  Fixture f;
  // The server would answer with exactly the bytes the spec expects, so only the check of the name
  // can make these calls fail.
  for (std::string name : {"../x", "/etc/passwd", "sub/x.onnx", ".."}) {
    auto spec = test_spec(server.url(kPath), "x");
    spec.file_name = name;
    EXPECT_EQ(f.download(spec).error(), "invalid model file name: " + name);
  }
  EXPECT_TRUE(server.requests().empty());
  EXPECT_TRUE(f.app.events().progress().empty());
  EXPECT_FALSE(fs::exists(f.app.models_dir())) << "nothing created";
}

TEST(Download, RedirectsAreFollowed) {
  const std::string body = random_bytes(1000);
  LoopbackHttpServer server([&](const HttpRequest& r, std::size_t) {
    // The redirect has a body of its own, which must not end up in the model file. The new
    // location is relative, so it resolves against the same server.
    if (r.target == kPath) return HttpReply{.status = 302, .headers = {{"Location", "/mirror/file"}}, .body = "moved"};
    return serve_body(r, body);
  });
  Fixture f;
  auto status = f.download(test_spec(server.url(kPath), body));
  ASSERT_TRUE(status) << status.error();
  EXPECT_EQ(read_file(f.final_path()), body);
}

TEST(Download, ACutTransferResumesWithARangeRequest) {
  const std::string body = random_bytes(200 * 1024);
  const std::size_t cut = 70000;
  LoopbackHttpServer server([&](const HttpRequest& r, std::size_t i) {
    HttpReply reply = serve_body(r, body);
    // Only the first response is cut. The second request then gets the remaining 134800 of the
    // 204800 bytes.
    if (i == 0) reply.cut_after = cut;
    return reply;
  });
  Fixture f;
  auto status = f.download(test_spec(server.url(kPath), body));
  ASSERT_TRUE(status) << status.error();
  EXPECT_EQ(read_file(f.final_path()), body);
  const auto requests = server.requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[1].header("range"), "bytes=70000-");
  // The resumed response starts its events at the bytes already on disk.
  std::vector<OJson> starts;
  for (const auto& e : f.app.events().progress())
    if (e["phase"] == "downloading" && e["totalBytes"] == body.size()) starts.push_back(e);
  EXPECT_EQ(starts.front()["downloadedBytes"], 0);
  bool resumed = false;
  // The filter above also requires the full size as the total, so an event that counted only the
  // remaining bytes of the 206 response would not be found here.
  for (const auto& e : starts) resumed |= e["downloadedBytes"] == cut;
  EXPECT_TRUE(resumed) << "a downloading event at the resume point";
}

// What a partial file left by an earlier call leads to.
struct PartialCase {
  std::size_t partial;           // bytes of the partial file before the call
  std::optional<std::string> range;  // the request's Range header
  std::uint64_t first_downloaded;    // "downloadedBytes" of the first event
};

TEST(Download, APartialFileIsResumedOnlyWhenSmallerThanTheCatalogSize) {
  const std::string body = random_bytes(50000);
  const PartialCase cases[] = {
      {20000, "bytes=20000-", 20000},  // resumed
      {50000, std::nullopt, 0},        // as large as the file: fetched again, the partial emptied
      {60000, std::nullopt, 0},        // larger: removed first
  };
  // Server and fixture are rebuilt for each case, so the first request and the first event belong
  // to that case alone.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.partial);
    LoopbackHttpServer server([&](const HttpRequest& r, std::size_t) { return serve_body(r, body); });
    Fixture f;
    // The partial file holds the file's own first bytes (and junk beyond them).
    write_file(f.part(), (body + random_bytes(10000, 9)).substr(0, c.partial));
    auto status = f.download(test_spec(server.url(kPath), body));
    ASSERT_TRUE(status) << status.error();
    EXPECT_EQ(read_file(f.final_path()), body);
    // An absent value means the request must carry no Range header at all; "bytes=0-" would fail.
    EXPECT_EQ(server.requests().at(0).header("range"), c.range);
    EXPECT_EQ(f.app.events().progress().front()["downloadedBytes"], c.first_downloaded);
  }
}

TEST(Download, AServerThatIgnoresTheRangeStartsTheFileOver) {
  const std::string body = random_bytes(40000);
  // Answers 200 with the whole body even though a range was asked for. Appending that to the 15000
  // bytes on disk would give 55000 bytes, not 40000.
  LoopbackHttpServer server([&](const HttpRequest&, std::size_t) { return HttpReply{.body = body}; });
  Fixture f;
  write_file(f.part(), body.substr(0, 15000));
  auto status = f.download(test_spec(server.url(kPath), body));
  ASSERT_TRUE(status) << status.error();
  EXPECT_EQ(server.requests().at(0).header("range"), "bytes=15000-");
  EXPECT_EQ(f.app.events().progress().front()["downloadedBytes"], 0);
  EXPECT_EQ(read_file(f.final_path()), body) << "the partial was emptied, not appended to";
}

TEST(Download, A416DropsThePartialFileAndStartsOverOnce) {
  const std::string body = random_bytes(30000);
  {
    LoopbackHttpServer server([&](const HttpRequest& r, std::size_t) {
      // Refuses as long as a range is sent, so the transfer can only succeed once the client has
      // dropped its partial file and asks without one.
      return r.header("range") ? HttpReply{.status = 416} : HttpReply{.body = body};
    });
    Fixture f;
    write_file(f.part(), std::string(10000, 'x'));
    auto status = f.download(test_spec(server.url(kPath), body));
    ASSERT_TRUE(status) << status.error();
    EXPECT_EQ(read_file(f.final_path()), body);
    ASSERT_EQ(server.requests().size(), 2u);
    EXPECT_FALSE(server.requests()[1].header("range"));
  }
  {
    // Refuses the plain request too. The restart is allowed once, so the second 416 becomes the
    // error of the call instead of starting a loop.
    LoopbackHttpServer server([&](const HttpRequest&, std::size_t) { return HttpReply{.status = 416}; });
    Fixture f;
    write_file(f.part(), std::string(10000, 'x'));
    auto status = f.download(test_spec(server.url(kPath), body));
    EXPECT_EQ(status.error(), "server returned HTTP 416");
    EXPECT_EQ(server.requests().size(), 2u) << "the second 416 is final";
    EXPECT_FALSE(fs::exists(f.part()));
  }
}

TEST(Download, RefusedRequestsFailAtOnceAndDropThePartialFile) {
  // These codes are final, unlike the 503 in the tests below: one request, no retry, and the
  // partial file goes.
  for (int code : {404, 403, 410}) {
    SCOPED_TRACE(code);
    LoopbackHttpServer server([&](const HttpRequest&, std::size_t) { return HttpReply{.status = code, .body = "no"}; });
    Fixture f;
    write_file(f.part(), std::string(1000, 'x'));
    auto status = f.download(test_spec(server.url(kPath), random_bytes(5000)));
    EXPECT_EQ(status.error(), fmt::format("server returned HTTP {}", code));
    EXPECT_EQ(server.requests().size(), 1u);
    EXPECT_FALSE(fs::exists(f.part()));
    EXPECT_FALSE(fs::exists(f.final_path()));
    // The final event reports 0 bytes although 1000 were on disk, since the partial file is gone
    // by then. The total is the catalog size, as no body was accepted.
    EXPECT_EQ(f.app.events().progress().back().dump(),
              OJson({{"modelId", "test-model"}, {"downloadedBytes", 0}, {"totalBytes", 5000}, {"percent", 0.0},
                     {"phase", "error"}, {"error", fmt::format("server returned HTTP {}", code)}})
                  .dump());
  }
}

TEST(Download, TransientFailuresAreRetriedTwice) {
  const std::string body = random_bytes(20000);
  // Covers both kinds of transient failure in a row: an error status, then a body cut at 5000
  // bytes. The third request, the last one allowed, resumes at 5000 and completes the file.
  LoopbackHttpServer server([&](const HttpRequest& r, std::size_t i) {
    if (i == 0) return HttpReply{.status = 503};
    if (i == 1) return HttpReply{.body = body, .cut_after = 5000};
    return serve_body(r, body);
  });
  Fixture f;
  auto status = f.download(test_spec(server.url(kPath), body));
  ASSERT_TRUE(status) << status.error();
  EXPECT_EQ(read_file(f.final_path()), body);
  ASSERT_EQ(server.requests().size(), 3u);
  EXPECT_EQ(server.requests()[2].header("range"), "bytes=5000-");
}

// Three failures in a row end the call; the partial file stays for the next call to resume.
struct ExhaustedCase {
  // The name becomes part of the test's name, so it may hold only letters, digits and underscores
  // and must be unique.
  const char* name;
  std::function<HttpReply()> reply;
  // Only the start of the message is compared, because the text after "download stream
  // interrupted: " depends on how the connection broke.
  const char* error_prefix;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of the
// type. Without it a failing case would be printed as raw bytes.
void PrintTo(const ExhaustedCase& c, std::ostream* os) { *os << c.name; }

class RetriesExhausted : public ::testing::TestWithParam<ExhaustedCase> {};

TEST_P(RetriesExhausted, KeepsThePartialFile) {
  const std::string body = random_bytes(20000);
  LoopbackHttpServer server([&](const HttpRequest&, std::size_t) { return GetParam().reply(); });
  Fixture f;
  write_file(f.part(), body.substr(0, 3000));
  auto spec = test_spec(server.url(kPath), body);
  auto status = f.download(spec);
  ASSERT_FALSE(status);
  EXPECT_TRUE(status.error().starts_with(GetParam().error_prefix)) << status.error();
  // One first attempt and two retries.
  EXPECT_EQ(server.requests().size(), 3u);
  // Neither failure may add to the file or empty it. The cut case answers 206 for that reason: a
  // 200 would start the file over and lose the 3000 bytes.
  EXPECT_EQ(fs::file_size(f.part()), 3000u) << "kept, and still the resume point";
  EXPECT_EQ(f.app.events().progress().back()["error"], status.error());
}

INSTANTIATE_TEST_SUITE_P(
    Download, RetriesExhausted,
    ::testing::Values(ExhaustedCase{"status503", [] { return HttpReply{.status = 503}; }, "server returned HTTP 503"},
                      // each pass resumes at 3000 and is cut before it adds a byte
                      ExhaustedCase{"cutBody",
                                    [] { return HttpReply{.status = 206, .body = std::string(100, 'y'), .cut_after = 0}; },
                                    "download stream interrupted: "}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Download, AnUnreachableServerIsANetworkFailure) {
  std::string url;
  {
    // The server lives only inside this block. Its address is copied out, so nothing listens there
    // any more when the download runs.
    LoopbackHttpServer closed([](const HttpRequest&, std::size_t) { return HttpReply{}; });
    url = closed.url(kPath);
  }
  Fixture f;
  auto status = f.download(test_spec(url, "x"));
  ASSERT_FALSE(status);
  EXPECT_TRUE(status.error().starts_with("network request failed: ")) << status.error();
}

TEST(Download, TotalsComeFromTheResponseOrTheCatalog) {
  const std::string body = random_bytes(9000);
  {
    // 206 with an unknown total and no length: the catalog size is the total.
    LoopbackHttpServer server([&](const HttpRequest&, std::size_t) {
      // The 4000 bytes on disk and the 5000 sent make 9000, but the response states no total: the
      // range ends in "*" and there is no length. The 9000 in the event can only come from the
      // spec.
      return HttpReply{.status = 206, .headers = {{"Content-Range", "bytes 4000-8999/*"}}, .body = body.substr(4000),
                       .content_length = false};
    });
    Fixture f;
    write_file(f.part(), body.substr(0, 4000));
    auto status = f.download(test_spec(server.url(kPath), body));
    ASSERT_TRUE(status) << status.error();
    const auto first = f.app.events().progress().front();
    EXPECT_EQ(first["downloadedBytes"], 4000);
    EXPECT_EQ(first["totalBytes"], 9000);
  }
  {
    // More bytes than announced (within the allowed overrun): capped at 99.9 while downloading,
    // the real count when verifying.
    const std::string big = random_bytes(400 * 1024);
    LoopbackHttpServer server([&](const HttpRequest&, std::size_t) {
      return HttpReply{.body = big, .content_length = false};
    });
    Fixture f;
    auto spec = test_spec(server.url(kPath), big);
    // The body has 409600 bytes and the spec says 389600. Without the cap the percentage would
    // reach about 105. The digest still covers the whole body, so verification passes.
    spec.size_bytes = big.size() - 20'000;
    auto status = f.download(spec);
    ASSERT_TRUE(status) << status.error();
    for (const auto& e : f.app.events().progress())
      if (e["phase"] == "downloading") {
        EXPECT_LE(e["percent"].get<double>(), 99.9);
      }
    // Kept in a variable because `first_of` returns a reference into it.
    const auto events = f.app.events().progress();
    const auto& verifying = first_of(events, "verifying");
    EXPECT_EQ(verifying["totalBytes"], big.size());
    EXPECT_EQ(verifying["downloadedBytes"], big.size());
  }
}

TEST(Download, ADigestMismatchNeverBecomesAnInstalledModel) {
  const std::string body = random_bytes(10000);
  LoopbackHttpServer server([&](const HttpRequest& r, std::size_t) { return serve_body(r, body); });
  Fixture f;
  // An older model is already in place, to show that it is replaced only after the new file has
  // passed its check.
  write_file(f.final_path(), "the model installed before");
  auto spec = test_spec(server.url(kPath), body);
  // A well-formed digest that differs from the real one, so it is the comparison that fails and
  // not the reading of the digest.
  spec.sha256 = std::string(64, 'a');
  auto status = f.download(spec);
  EXPECT_EQ(status.error(), "SHA-256 verification failed (expected " + std::string(64, 'a') + ", got " +
                                sha256_hex(body) + ")");
  EXPECT_EQ(read_file(f.final_path()), "the model installed before");
  EXPECT_FALSE(fs::exists(f.part()));
  EXPECT_EQ(f.app.events().phases().back(), "error");
}

TEST(Download, ABodyFarPastTheCatalogSizeIsStoppedAndDropped) {
  // 4194304 bytes against the 100000 the spec announces, far more than the overrun of 20000 that
  // the totals test gets through.
  const std::string body = random_bytes(4 << 20);
  std::size_t served = 0;
  LoopbackHttpServer server([&](const HttpRequest& r, std::size_t) {
    ++served;
    return serve_body(r, body);
  });
  Fixture f;
  auto spec = test_spec(server.url(kPath), body.substr(0, 100'000));
  auto status = f.download(spec);
  EXPECT_EQ(status.error(), "download is larger than the expected 100000 bytes");
  EXPECT_FALSE(fs::exists(f.part()));
  EXPECT_FALSE(fs::exists(f.final_path()));
  // A repeat would bring the same oversized body, so this failure is final, unlike a cut
  // connection.
  EXPECT_EQ(served, 1u) << "not retried";
}

TEST(Download, ExpectedDigestsAreReadLeniently) {
  const std::string body = random_bytes(5000);
  std::string upper = sha256_hex(body);
  // The cast to unsigned char is required: toupper is undefined for negative values other than
  // EOF.
  for (auto& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // Upper case and surrounding white space do not matter. An absent digest leaves nothing to
  // compare, and one made of blanks counts as absent: it could not match the body otherwise.
  const std::optional<std::string> accepted[] = {" " + upper + "\n", std::nullopt, "   "};
  for (const auto& digest : accepted) {
    LoopbackHttpServer server([&](const HttpRequest& r, std::size_t) { return serve_body(r, body); });
    Fixture f;
    auto spec = test_spec(server.url(kPath), body);
    spec.sha256 = digest;
    auto status = f.download(spec);
    ASSERT_TRUE(status) << status.error();
    EXPECT_EQ(read_file(f.final_path()), body);
  }
}

// The end state shared by the cancellation tests. The event has a null error although the call
// returns one, and reports 0 bytes whatever had arrived. It expects no installed model, so it
// suits only tests that start without one.
void expect_cancelled(Fixture& f, const Result<models::ModelStatus>& status, std::uint64_t size) {
  EXPECT_EQ(status.error(), "Download cancelled");
  EXPECT_FALSE(fs::exists(f.part()));
  EXPECT_FALSE(fs::exists(f.final_path()));
  EXPECT_EQ(f.app.events().progress().back().dump(),
            OJson({{"modelId", "test-model"}, {"downloadedBytes", 0}, {"totalBytes", size}, {"percent", 0.0},
                   {"phase", "cancelled"}, {"error", nullptr}})
                .dump());
  EXPECT_FALSE(f.app.manager().is_downloading("test-model"));
}

TEST(Download, CancelWhileStreamingStopsAndRemovesThePartialFile) {
  const std::string body = random_bytes(100000);
  LoopbackHttpServer server([&](const HttpRequest& r, std::size_t) { return serve_body(r, body); });
  Fixture f;
  f.app.events().on_progress([&](const OJson& e) {
    // Cancels from inside the first downloading event, so the result does not hang on timing.
    // Later events may call it again, hence the ignored return value.
    if (e["phase"] == "downloading") (void)f.app.manager().cancel("test-model");
  });
  expect_cancelled(f, f.download(test_spec(server.url(kPath), body)), body.size());
}

TEST(Download, CancelReachesATransferThatWaitsForData) {
  const std::string body = random_bytes(100000);
  // After 1000 bytes the server goes quiet without closing, so the client sits waiting and no
  // further data arrives that could make it notice the cancellation.
  LoopbackHttpServer server([&](const HttpRequest&, std::size_t) { return HttpReply{.body = body, .hold_after = 1000}; });
  Fixture f;
  auto spec = test_spec(server.url(kPath), body);
  // The launch policy matters: a deferred task would not start before get(), and the waits below
  // would never end.
  auto running = std::async(std::launch::async, [&] { return f.download(spec); });
  ASSERT_TRUE(server.wait_for_requests(1));
  // A request at the server does not yet mean that the client has processed the answer, so this
  // also waits for its first event.
  while (!f.app.manager().is_downloading("test-model") || f.app.events().progress().empty())
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  std::this_thread::sleep_for(std::chrono::milliseconds(100));  // the transfer now waits for bytes
  EXPECT_EQ(f.app.manager().cancel("test-model"), true);
  expect_cancelled(f, running.get(), body.size());
}

TEST(Download, CancelDuringTheBackOffEndsItWithoutAnotherRequest) {
  LoopbackHttpServer server([&](const HttpRequest&, std::size_t) { return HttpReply{.status = 503}; });
  Fixture f;
  auto spec = test_spec(server.url(kPath), "0123456789");
  auto running = std::async(std::launch::async, [&] { return f.download(spec); });
  ASSERT_TRUE(server.wait_for_requests(1));
  // Gives the client time to read the 503 and enter its pause before the next attempt.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(f.app.manager().cancel("test-model"), true);
  expect_cancelled(f, running.get(), 10);
  // The single request shows that cancelling ended the pause itself; otherwise a retry would have
  // followed.
  EXPECT_EQ(server.requests().size(), 1u);
}

TEST(Download, CancelOnceVerifyingHasNoEffect) {
  const std::string body = random_bytes(20000);
  LoopbackHttpServer server([&](const HttpRequest& r, std::size_t) { return serve_body(r, body); });
  Fixture f;
  f.app.events().on_progress([&](const OJson& e) {
    if (e["phase"] == "verifying") {
      // The call still returns true because the model remains registered while it is verified, yet
      // the transfer goes on to "done".
      EXPECT_EQ(f.app.manager().cancel("test-model"), true);
    }
  });
  auto status = f.download(test_spec(server.url(kPath), body));
  ASSERT_TRUE(status) << status.error();
  EXPECT_TRUE(status->installed);
  EXPECT_EQ(f.app.events().phases().back(), "done");
}

TEST(Download, ASecondTransferOfTheSameModelIsRefusedWithoutAnEvent) {
  const std::string body = random_bytes(50000);
  LoopbackHttpServer server([&](const HttpRequest&, std::size_t) { return HttpReply{.body = body, .hold_after = 100}; });
  Fixture f;
  auto spec = test_spec(server.url(kPath), body);
  auto first = std::async(std::launch::async, [&] { return f.download(spec); });
  ASSERT_TRUE(server.wait_for_requests(1));
  // The first transfer reports its first bytes and then waits for the held body: count its
  // events once they have stopped, so that any new one can only be the refused second's.
  auto events_before = f.app.events().progress().size();
  // Ends after four equal counts in a row, about 100 ms without a new event, or after 80 rounds,
  // about two seconds. Any change resets the count.
  for (int quiet = 0, round = 0; quiet < 4 && round < 80; ++round) {
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
    const auto now = f.app.events().progress().size();
    quiet = now == events_before ? quiet + 1 : 0;
    events_before = now;
  }
  // Runs on the test's own thread while the first transfer still holds the registration.
  EXPECT_EQ(f.download(spec).error(), "Model test-model is already downloading");
  EXPECT_EQ(f.app.events().progress().size(), events_before);
  EXPECT_TRUE(f.app.manager().is_downloading("test-model")) << "the first goes on";
  (void)f.app.manager().cancel("test-model");
  // The cancellation must come before get(), since the first transfer would otherwise keep waiting
  // for the held body.
  EXPECT_EQ(first.get().error(), "Download cancelled");
}

TEST(DownloadParts, ContentRangeTotals) {
  // The total is what follows the last slash, as "a/b/42" shows, with blanks and a plus sign
  // tolerated. Zero counts as unknown, and so does 18446744073709551616, which is one more than 64
  // bits can hold.
  const std::pair<std::string_view, std::optional<std::uint64_t>> cases[] = {
      {"bytes 0-99/100", 100},   {"bytes 10-99/ 100 ", 100}, {"bytes 10-99/+7", 7}, {"bytes 0-9/*", std::nullopt},
      {"bytes 0-9/0", std::nullopt}, {"bytes 0-9", std::nullopt}, {"bytes 0-9/12x", std::nullopt},
      {"bytes 0-9/18446744073709551616", std::nullopt}, {"bytes 0-9/-5", std::nullopt}, {"a/b/42", 42},
  };
  for (const auto& [text, total] : cases) EXPECT_EQ(models::parse_content_range_total(text), total) << text;
}

TEST(DownloadParts, PercentWhileDownloading) {
  // A total of zero gives 0.0 instead of a division by zero.
  EXPECT_EQ(models::downloading_percent(5, 0), 0.0);
  EXPECT_EQ(models::downloading_percent(50, 200), 25.0);
  // Even a complete count stays at 99.9, because 100 is left to the "verifying" event.
  EXPECT_EQ(models::downloading_percent(200, 200), 99.9);
  EXPECT_EQ(models::downloading_percent(900, 200), 99.9);
}

}  // namespace
}  // namespace velmora::test
