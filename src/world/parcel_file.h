#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/file_system.h"

namespace underdig {

// A small persistent dictionary of typed values under text keys, kept in one
// text file of the data directory ("<name>.txt", or "Advanced<name>.txt" when
// enciphered). The table is read whole at construction and written whole by
// Flush. Files go through Services::Files().
//
// Text form: entries "key : value : type" joined by " ; ", keys and values
// escaped, type one of "System.String", "System.Int32", "System.Boolean",
// "System.Single", "System.Int64". Entries are written in the order they
// were added.
//
// A file that cannot be read back whole (a short entry, a number that does
// not parse, a key twice, bad Base64, cipher text that does not decipher, a
// file far larger than the game writes) is
// moved aside to "<file>.corrupt-<n>" and the table starts empty, so nothing
// partly loaded ever replaces a stored file.
class ParcelFile {
 public:
  enum class ValueType { String, Int32, Boolean, Single, Int64 };

  // sParcelName: file name without directory and ".txt".
  explicit ParcelFile(std::string_view sParcelName);

  bool HasKey(std::string_view key) const;

  // Every setter marks the table changed, also when the value is the same.
  void SetString(std::string_view key, std::string_view text);
  void SetInt(std::string_view key, int32_t value);
  void SetFloat(std::string_view key, float value);
  void SetBool(std::string_view key, bool value);
  void SetLong(std::string_view key, int64_t value);

  // Getters without a default leave the table alone and give no value / 0 /
  // false for an absent key. Getters with a default store it for an absent
  // key and mark the table changed, so the next Flush writes it. A key read
  // from the file with an unknown type name holds no value and reads as
  // absent. Typed getters throw ParcelFileTypeMismatch for a value of another
  // type; GetString takes every type and gives its written text.
  std::optional<std::string> GetString(std::string_view key) const;
  std::string GetString(std::string_view key, std::string_view defaultValue);
  int32_t GetInt(std::string_view key) const;
  int32_t GetInt(std::string_view key, int32_t defaultValue);
  int64_t GetLong(std::string_view key) const;
  int64_t GetLong(std::string_view key, int64_t defaultValue);
  float GetFloat(std::string_view key) const;
  float GetFloat(std::string_view key, float defaultValue);
  bool GetBool(std::string_view key) const;
  bool GetBool(std::string_view key, bool defaultValue);

  // Deleting does not mark the table changed.
  void DeleteKey(std::string_view key);
  void DeleteAll();

  bool WasReadTallybookFileEncrypted() const { return wasEncrypted; }
  // When on, Flush writes the enciphered file and removes the plain one.
  void EnableEncryption(bool enabled) { securityModeEnabled = enabled; }

  // Writes the whole table when it was ever changed (the flag is never
  // cleared), atomically, then removes the file of the other mode. A failed
  // write logs a warning and changes nothing, so a later Flush tries again.
  // True when the file holds the table afterwards (or nothing needed writing).
  bool Flush(FileSystem::Durability durability = FileSystem::Durability::kOnDisk);
  // True when a broken stored file could not be kept aside: nothing may be
  // written over it, by Flush or by anyone else.
  bool IsWriteBlocked() const { return flushBlocked_; }

  // The table in its text form, as Flush writes it before enciphering.
  std::string Serialize() const;

  const std::string& FileName() const { return fileName; }              ///< full path of the plain file
  const std::string& SecureFileName() const { return secureFileName; }  ///< full path of the enciphered file
  bool HashTableChanged() const { return hashTableChanged; }            ///< a setter or defaulting getter ran
  size_t Count() const { return tallybookHashtable.size(); }            ///< entries in the table

  // Backslashes doubled, then every separator prefixed with a backslash.
  static std::string EscapeNonSeperators(std::string_view text, const std::vector<std::string>& seperators);
  // The exact inverse for escaped text: separators first, then backslash pairs.
  static std::string DeEscapeNonSeperators(std::string_view text, const std::vector<std::string>& seperators);

  // The float as the game's files write it: at most 7 significant digits,
  // shortest general form, "E+07"/"E-05" exponents, "Infinity", "NaN".
  static std::string FormatFloat(float value);
  // Decimal number with optional sign, fraction and exponent, blanks around
  // allowed; also "Infinity", "-Infinity" and "NaN". No value otherwise.
  static std::optional<float> ParseFloat(std::string_view text);

  // A stored file above this size is kept aside unread.
  static constexpr std::uintmax_t kMaxFileBytes = 1u << 20;

  static constexpr std::string_view PARAMETERS_SEPERATOR = ";";
  static constexpr std::string_view KEY_VALUE_SEPERATOR = ":";

 private:
  struct Entry {
    Entry() {}  // user-provided, so emplace_back does not zero the whole entry first
    std::string key;
    std::string text;     // String value; for an unknown type, the value text as read
    std::string rawType;  // only for an unknown type: its name as read
    int64_t integer = 0;  // Int32, Int64, Boolean (0/1)
    float real = 0;
    size_t hash = 0;  // of key
    ValueType type = ValueType::String;
    bool hasValue = true;
  };

  void Load();
  bool Deserialize(std::string_view text, std::string& problem);
  void KeepAside(const std::string& path, const std::string& problem);

  const Entry* Find(std::string_view key) const { return Find(key, HashOf(key)); }
  Entry* Find(std::string_view key) { return const_cast<Entry*>(std::as_const(*this).Find(key)); }
  const Entry* Find(std::string_view key, size_t hash) const;
  static size_t HashOf(std::string_view key);
  // The entry for key, created at the end when absent; marks the table changed.
  Entry& Put(std::string_view key);
  void IndexLast();  // adds the last entry to the slots
  void RebuildIndex();
  const Entry* TypedEntry(std::string_view key, ValueType type) const;
  static void AppendValueText(std::string& out, const Entry& e);
  // Writes the value text of e at out (room for ValueTextBound(e)); returns the end.
  static char* WriteValueText(char* out, const Entry& e);
  static size_t ValueTextBound(const Entry& e);
  static char* WriteFloat(char* out, float value);  // at most 16 characters

  std::vector<Entry> tallybookHashtable;  // the table, in insertion order
  std::vector<uint32_t> tallybookIndex_;  // open-addressing slots: entry index + 1, 0 when free

  bool hashTableChanged = false;
  std::string serializedOutput;
  std::vector<std::string> seperators;
  std::string fileName;
  std::string secureFileName;
  bool wasEncrypted = false;
  bool securityModeEnabled = false;
  bool flushBlocked_ = false;  // a broken stored file could not be moved aside
  // False once this table saw the file absent (or removed it): Flush then
  // skips deleting what is not there. Only tables write parcel files.
  bool plainMayExist_ = true;
  bool secureMayExist_ = true;
};

}  // namespace underdig
