/*
 * Checks that the static pointers in Services come back through its accessors as the same objects,
 * and that an accessor whose pointer is null ends the process with a message.
 */
#include "platform/services.h"

#include <gtest/gtest.h>

#include "platform/file_system.h"
#include "platform/random.h"
#include "platform/settings_store.h"
#include "test_dir.h"

namespace underdig {
namespace {

TEST(ServicesTest, AccessorsHandOutWhatTheHostSet) {
  TestDir dir;
  FileSystem files(dir.path);
  SettingsStore settings(":memory:");
  Random random;
  Services::files = &files;
  Services::settings = &settings;
  Services::random = &random;
  EXPECT_EQ(&Services::Files(), &files);
  EXPECT_EQ(&Services::Settings(), &settings);
  EXPECT_EQ(&Services::Draws(), &random);
  // The static pointers outlive this test's locals, so they are cleared before those are
  // destroyed; the death tests also need them null.
  Services::files = nullptr;
  Services::settings = nullptr;
  Services::random = nullptr;
}

// The line names the missing service and the function that asked for it.
void AskForFiles() { Services::Files(); }
void AskForSettings() { Services::Settings(); }
void AskForDraws() { Services::Draws(); }

TEST(ServicesDeathTest, AMissingServiceStopsTheProgramNamingItAndTheCaller) {
  // The death runs in a child process and the pattern is matched against its stderr; ".*" admits
  // any qualification before the function's name.
  EXPECT_DEATH(AskForFiles(), "Services:Files : not set \\(asked for by .*AskForFiles");
  EXPECT_DEATH(AskForSettings(), "Services:Settings : not set \\(asked for by .*AskForSettings");
  EXPECT_DEATH(AskForDraws(), "Services:Draws : not set \\(asked for by .*AskForDraws");
}

}  // namespace
}  // namespace underdig
