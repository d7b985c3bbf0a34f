/*
 * Pins down how parcel file names are built and read back. A base name joins kind, game number and
 * the two anchor coordinates; further helpers add the extension and the prefix of the enciphered
 * form, and others tell from a finished name whether it is temporary, whose game it belongs to and
 * what its saved counterpart is called.
 */
#include "world/parcel_file_name.h"

#include <gtest/gtest.h>

namespace underdig {
namespace {

using Kind = ParcelFileName::Kind;

TEST(ParcelFileNameTest, NamesCarryGameAndSignedAnchor) {
  // The sign is a letter, p for zero and above, m below: -10 becomes m10. The smallest int has a
  // magnitude, 2147483648, that no int holds, so negating it as an int would overflow.
  struct Case {
    int game, x, y;
    const char* name;
  } cases[] = {{3, -10, -15, "parcel_game_3_m10_m15"},
               {1, 0, -5, "parcel_game_1_p0_m5"},
               {12, 20, -105, "parcel_game_12_p20_m105"},
               {0, -2147483647 - 1, -5, "parcel_game_0_m2147483648_m5"}};
  for (const Case& c : cases) {
    EXPECT_EQ(ParcelFileName::For(Kind::Game, c.game, c.x, c.y), c.name);
  }
  EXPECT_EQ(ParcelFileName::For(Kind::Temp, 7, 0, -5), "parcel_temp_7_p0_m5");
  EXPECT_EQ(ParcelFileName::Plain("parcel_temp_7_p0_m5"), "parcel_temp_7_p0_m5.txt");
  EXPECT_EQ(ParcelFileName::Enciphered("parcel_temp_7_p0_m5"), "Advancedparcel_temp_7_p0_m5.txt");
  // Takes a full file name, extension included, and adds only the prefix.
  EXPECT_EQ(ParcelFileName::EncipheredTwin("parcel_game_7_p0_m5.txt"), "Advancedparcel_game_7_p0_m5.txt");
}

TEST(ParcelFileNameTest, TemporaryFilesAreToldByNameAndGame) {
  struct Case {
    const char* fileName;
    bool temp, tempOfGame1, enciphered;
    const char* gameFile;  ///< what a save makes of it
  } cases[] = {
      {"parcel_temp_1_p0_m5.txt", true, true, false, "parcel_game_1_p0_m5.txt"},
      {"Advancedparcel_temp_1_m10_m15.txt", true, true, true, "Advancedparcel_game_1_m10_m15.txt"},
      {"parcel_temp_12_p0_m5.txt", true, false, false, "parcel_game_12_p0_m5.txt"},  // game 12, not 1
      {"parcel_game_1_p0_m5.txt", false, false, false, "parcel_game_1_p0_m5.txt"},
      {"settings.sqlite3", false, false, false, "settings.sqlite3"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ParcelFileName::IsTemp(c.fileName), c.temp) << c.fileName;
    EXPECT_EQ(ParcelFileName::IsTempOfGame(c.fileName, 1), c.tempOfGame1) << c.fileName;
    EXPECT_EQ(ParcelFileName::IsEnciphered(c.fileName), c.enciphered) << c.fileName;
    // Only the temp part changes, the prefix stays, and names that are not temporary come back
    // unchanged.
    EXPECT_EQ(ParcelFileName::GameFileOf(c.fileName), c.gameFile) << c.fileName;
  }
  EXPECT_TRUE(ParcelFileName::IsTempOfGame("parcel_temp_12_p0_m5.txt", 12));
}

}  // namespace
}  // namespace underdig
