#include <gtest/gtest.h>

#include "platform/process.h"

namespace velmora::test {
namespace {

TEST(RunProgram, StatusOutputsAndInput) {
  auto ok = platform::run_program({"sh", "-c", "echo out; echo err >&2; exit 3"});
  ASSERT_TRUE(ok) << ok.error();
  EXPECT_TRUE(ok->exited);
  EXPECT_EQ(ok->exit_code, 3);
  EXPECT_EQ(ok->out, "out\n");
  EXPECT_EQ(ok->err, "err\n");

  // arguments are passed as they are, never through a shell
  auto echo = platform::run_program({"printf", "%s", "a b; $(rm -rf /)"});
  EXPECT_EQ(echo->out, "a b; $(rm -rf /)");

  const std::string big(1 << 20, 'x');  // larger than a pipe buffer, both ways
  auto cat = platform::run_program({"cat"}, {.capture_output = true, .stdin_text = big});
  EXPECT_EQ(cat->out, big);

  // a program that stops reading early ends its own run, not ours
  auto early = platform::run_program({"true"}, {.capture_output = true, .stdin_text = big});
  ASSERT_TRUE(early);
  EXPECT_TRUE(early->succeeded());

  EXPECT_EQ(platform::run_program({"/no/such/program"}).error(), "No such file or directory");
}

}  // namespace
}  // namespace velmora::test
