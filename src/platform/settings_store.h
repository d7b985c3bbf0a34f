#pragma once
#include <memory>
#include <string>
#include <string_view>

namespace underdig {

// Persistent integers and floats under text keys (SQLite file
// settings.sqlite3 in the data directory). Writes collect in one open
// transaction that Commit ends; the frame loop commits once per frame, and a
// save commits at once, so a profile of many keys lands atomically.
// A database that cannot be opened or is corrupt is logged, kept aside under
// another name and replaced by a fresh one.
class SettingsStore {
 public:
  // path: the database file; ":memory:" for a store that is never written.
  explicit SettingsStore(const std::string& path);
  ~SettingsStore();
  SettingsStore(const SettingsStore&) = delete;
  SettingsStore& operator=(const SettingsStore&) = delete;

  int GetInt(std::string_view key, int defaultValue = 0);
  float GetFloat(std::string_view key, float defaultValue = 0.0f);
  bool HasKey(std::string_view key);
  void SetInt(std::string_view key, int value);
  void SetFloat(std::string_view key, float value);
  void DeleteKey(std::string_view key);
  // Ends the open write transaction; nothing to do when nothing was written.
  // False when the commit failed (the writes are then rolled back).
  bool Commit();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace underdig
