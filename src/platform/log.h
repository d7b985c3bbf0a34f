#pragma once
#include <filesystem>
#include <functional>
#include <string_view>

namespace underdig {

// Game-wide log. Lines start with the class and operation ("US:GetGameId : invalid slot no").
// Goes to standard error and, once a file is set, to a log file in the data directory.
class Log {
 public:
  enum class Level { Info, Warning, Error };
  using Sink = std::function<void(Level, std::string_view)>;

  static void Info(std::string_view line);
  static void Warning(std::string_view line);
  static void Error(std::string_view line);

  // Appends to this file from now on (empty: none). False when it cannot be
  // opened, is a symbolic link or is not a plain file; lines then go to
  // standard error only.
  static bool SetFile(const std::filesystem::path& path);
  // Replaces the standard-error output (tests capture lines with it); empty restores it.
  static void SetSink(Sink sink);
};

}  // namespace underdig
