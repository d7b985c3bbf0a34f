/*
 * Checks how Browser vets an address and hands it to an external opener program. The tests swap in
 * openers of their own: a command that does nothing, a name that cannot be started, and a script
 * that records its arguments. Log lines are gathered in one string, so refusals and start failures
 * can be matched by text. Opener and log sink outlive a test, so the fixture resets both
 * afterwards.
 */
#include "platform/browser.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "platform/log.h"
#include "test_dir.h"

namespace underdig {
namespace {

namespace fs = std::filesystem;

class BrowserTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Log::SetSink([this](Log::Level, std::string_view line) { lines += std::string(line) + "\n"; });
  }
  void TearDown() override {
    Browser::SetOpener("");
    // The sink captures this fixture, so it must go before the fixture is destroyed.
    Log::SetSink({});
  }
  std::string lines;
};

TEST_F(BrowserTest, RefusesAnythingButPlainWebAddresses) {
  // This command exits at once with success, so a false result below comes from the address check,
  // not from a failed start.
  Browser::SetOpener("true");
  const std::string refused[] = {
      "",
      "https://",
      "http://",
      "ftp://example.com",
      "file:///etc/passwd",
      "javascript:alert(1)",
      "HTTPS://example.com",  // only the lower-case schemes are passed on
      "-https://example.com",
      " https://example.com",
      "https://example.com/a b",
      "https://example.com/\n--new-window",
      "https://example.com/\t",
      std::string("https://example.com/\0x", 21),
      "https://example.com/\x7f",
      "https://example.com/a\\nb",
      "https://example.com/\\",
  };
  for (const std::string& url : refused) {
    SCOPED_TRACE(url);
    EXPECT_FALSE(Browser::IsAcceptedUrl(url));
    EXPECT_FALSE(Browser::OpenUrl(url));
  }
  EXPECT_NE(lines.find("Browser:OpenUrl : refused address"), std::string::npos);
  // Control characters never reach the log line.
  EXPECT_EQ(lines.find("\n--new-window"), std::string::npos);

  for (const char* url : {"https://example.com", "http://a.b/c?d=1&e=%20#f", "https://x/\xc3\xa9"}) {
    SCOPED_TRACE(url);
    EXPECT_TRUE(Browser::IsAcceptedUrl(url));
    EXPECT_TRUE(Browser::OpenUrl(url));
  }
}

TEST_F(BrowserTest, MissingOpenerIsReportedAsFailure) {
  Browser::SetOpener("underdig-no-such-opener");
  EXPECT_FALSE(Browser::OpenUrl("https://example.com"));
  EXPECT_NE(lines.find("Browser:OpenUrl : cannot start underdig-no-such-opener"), std::string::npos);
  Browser::SetOpener("");
  EXPECT_EQ(Browser::Opener(), "xdg-open");
}

TEST_F(BrowserTest, AddressReachesTheOpenerAsOneArgumentWithoutAShell) {
  TestDir dir;
  const std::string opener = dir.path + "/opener.sh", out = dir.path + "/seen";
  {
    std::ofstream script(opener);
    // Writing to a temporary name and then renaming keeps the polling loop from seeing a
    // half-written result.
    script << "#!/bin/sh\nprintf '%s|%s' \"$#\" \"$1\" > '" << out << ".tmp' && mv '" << out << ".tmp' '"
           << out << "'\n";
  }
  fs::permissions(opener, fs::perms::owner_all);
  Browser::SetOpener(opener);
  // A shell would run the substitution and split at the semicolon.
  const std::string url = "https://example.com/?q=$(touch${IFS}" + dir.path + "/pwned);x=`id`&y='\"";
  ASSERT_TRUE(Browser::OpenUrl(url));
  // The opener may still be running when OpenUrl returns; after ten seconds the comparison fails
  // on empty text.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!fs::exists(out) && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  std::ifstream in(out);
  const std::string seen((std::istreambuf_iterator<char>(in)), {});
  // The leading 1 is the script's argument count.
  EXPECT_EQ(seen, "1|" + url);
  EXPECT_FALSE(fs::exists(dir.path + "/pwned"));
}

}  // namespace
}  // namespace underdig
