#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace underdig {

class FileSystem;

// The one place that knows how parcel files are named in the data directory.
// The parcel of game <id> anchored at world cell (x, y) has a game file (what
// the last save holds) and a temporary file (what changed since):
//     parcel_game_<id>_<m|p><|x|>_<m|p><|y|>      parcel_temp_...
// Each exists plain, "<name>.txt", or enciphered, "Advanced<name>.txt".
// A bare name is without either dress; a file name is what the directory
// lists. Matches look at file names only, never at a directory part.
class ParcelFileName {
 public:
  enum class Kind { Game, Temp };
  static constexpr std::string_view kFileSuffix = ".txt";  ///< both forms end so

  // The bare name: "parcel_game_3_m10_m15".
  static std::string For(Kind kind, int gameId, int x, int y);
  static std::string Plain(std::string_view bareName);       ///< "<name>.txt"
  static std::string Enciphered(std::string_view bareName);  ///< "Advanced<name>.txt"

  static bool IsEnciphered(std::string_view fileName);
  // The enciphered form of a plain file name.
  static std::string EncipheredTwin(std::string_view plainFileName);
  // A temporary file of any game, in either form.
  static bool IsTemp(std::string_view fileName);
  // A temporary file of this game, in either form. The "_" after the id keeps
  // game 1 from taking the files of game 12.
  static bool IsTempOfGame(std::string_view fileName, int gameId);
  // The game file a temporary file becomes when a save adopts it, in the
  // same form: "Advancedparcel_temp_1_p0_m5.txt" -> "Advancedparcel_game_1_p0_m5.txt".
  static std::string GameFileOf(std::string_view tempFileName);
  // The game id of any file named after a parcel of a game (game or
  // temporary, plain, enciphered, staged or set aside); none for others.
  static std::optional<int> GameIdOf(std::string_view fileName);
  // The parcel files in files' directory, of every game, in both forms, of
  // kind (both kinds without it), sorted by name.
  static std::vector<std::string> ListIn(const FileSystem& files, std::optional<Kind> kind = {});
};

}  // namespace underdig
