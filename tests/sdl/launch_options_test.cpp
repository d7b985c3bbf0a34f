/*
 * Checks LaunchOptions::Parse from both sides: good arguments give a filled-in result, and bad
 * ones give an empty result with a message in error.
 */
#include "platform/sdl/launch_options.h"

#include <gtest/gtest.h>

namespace underdig::sdl {

TEST(LaunchOptionsTest, ReadsEveryFlag) {
  std::string error;
  auto o = LaunchOptions::Parse({"--data", "/tmp/d", "--scene", "Mine", "--frames", "30", "--dump-art", "art",
                                 "--window", "720x1280", "--fullscreen", "--arrows", "--free-camera"},
                                error);
  ASSERT_TRUE(o) << error;
  EXPECT_EQ(o->dataDir, "/tmp/d");
  EXPECT_EQ(o->scene, "Mine");
  EXPECT_EQ(o->frames, 30);
  EXPECT_EQ(o->dumpArtDir, "art");
  EXPECT_FALSE(o->help);
  EXPECT_EQ(o->width, 720);
  EXPECT_EQ(o->height, 1280);
  EXPECT_TRUE(o->fullscreen && o->arrows && o->freeCamera);

  auto none = LaunchOptions::Parse({}, error);
  ASSERT_TRUE(none);
  // -1 stands for an absent --frames; the test below expects 0 and -3 to be refused.
  EXPECT_EQ(none->frames, -1);
  EXPECT_TRUE(none->dataDir.empty());
  EXPECT_TRUE(LaunchOptions::Parse({"--help"}, error)->help);
}

TEST(LaunchOptionsTest, RefusesMalformedArguments) {
  // Some entries are well formed but out of range: 99999999999 does not fit a 32-bit int, and
  // 10x10 parses as a size yet is refused.
  const std::vector<std::vector<std::string>> bad = {
      {"--data"},
      {"--data", ""},
      {"--frames", "0"},
      {"--frames", "-3"},
      {"--frames", "12x"},
      {"--frames", "99999999999"},
      {"--frames"},
      {"--bogus"},
      {"Mine"},
      {"--window"},
      {"--window", "720"},
      {"--window", "10x10"},
      {"--window", "1280x"},
      {"--window", "x720"},
      {"--window", "1280x720x3"},
  };
  for (const auto& args : bad) {
    // Fresh for each case, so an earlier message cannot satisfy the check.
    std::string error;
    EXPECT_FALSE(LaunchOptions::Parse(args, error)) << args[0];
    EXPECT_FALSE(error.empty()) << args[0];
  }
}

}  // namespace underdig::sdl
