/*
 * Feeds an OptionParser bound to local variables a table of argument lists and compares the
 * result, the error text and the values that reach the variables. A second test fixes the exact
 * layout of the usage text. Options are declared by chained calls, which have to come before Parse
 * or Usage.
 */
#include "platform/option_parser.h"

#include <gtest/gtest.h>

namespace underdig {

// The bot's reading of its command line: values, flags and what it refuses.
TEST(OptionParserTest, ReadsValuesAndFlagsAndRefusesWhatTheyAreNot) {
  struct Case {
    std::vector<std::string> args;
    bool ok;
    std::string error;
  };
  // 18446744073709551615 is 2^64 - 1, the largest seed that fits. The first row is the only one
  // that parses, so the value checks in the loop below are written for it alone.
  const std::vector<Case> cases = {
      {{"--seed", "18446744073709551615", "--minutes", "0.5", "--quiet", "--data", "d"}, true, ""},
      {{"--seed", "-1"}, false, "--seed needs a whole number, not -1"},
      {{"--seed", "1e3"}, false, "--seed needs a whole number, not 1e3"},
      {{"--minutes", "0"}, false, "--minutes needs a number above 0, not 0"},
      {{"--minutes", "nan"}, false, "--minutes needs a number above 0, not nan"},
      {{"--minutes", "inf"}, false, "--minutes needs a number above 0, not inf"},
      {{"--minutes", "2x"}, false, "--minutes needs a number above 0, not 2x"},
      {{"--minutes"}, false, "--minutes needs a value"},
      {{"--data", ""}, false, "--data needs a value"},
      {{"--quiet", "extra"}, false, "unknown argument extra"},
  };
  for (const Case& c : cases) {
    // Each starting value differs from what the good row passes, so an option that was never
    // stored would show.
    std::uint64_t seed = 1;
    double minutes = 2;
    bool quiet = false, help = false;
    std::string data;
    OptionParser p("bot");
    p.Value("--seed", "N", OptionParser::Whole(seed), "a whole number", "seed")
        .Value("--minutes", "M", OptionParser::Above0(minutes), "a number above 0", "minutes")
        .Text("--data", "DIR", data, "data")
        .Flag("--quiet", quiet, "quiet");
    std::string error;
    EXPECT_EQ(p.Parse(c.args, help, error), c.ok) << c.args[0];
    EXPECT_EQ(error, c.error) << c.args[0];
    if (c.ok) {
      EXPECT_EQ(seed, 18446744073709551615u);
      EXPECT_EQ(minutes, 0.5);
      EXPECT_TRUE(quiet);
      EXPECT_EQ(data, "d");
      EXPECT_FALSE(help);
    }
  }
}

TEST(OptionParserTest, UsageListsTheOptionsWithTheirNotesInOrder) {
  bool a = false;
  std::string b;
  OptionParser p("prog");
  p.Flag("--a", a, "first").Note("(about a)").Text("--bee", "FILE", b, "second");
  // Notes line up with the descriptions, and --help comes last without being declared.
  EXPECT_EQ(p.Usage(),
            "usage: prog [options]\n"
            "  --a              first\n"
            "                   (about a)\n"
            "  --bee FILE       second\n"
            "  --help           show this text\n");
}

}  // namespace underdig
