#include "world/parcel_file.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>

#include "config.h"
#include "platform/cipher.h"
#include "platform/file_system.h"
#include "platform/float_text.h"
#include "platform/log.h"
#include "platform/services.h"
#include "world/parcel_file_name.h"
#include "world/parcel_file_type_mismatch.h"

namespace underdig {
namespace {

constexpr std::string_view kEntrySep = " ; ";
constexpr std::string_view kFieldSep = " : ";
constexpr std::string_view kBom = "\xEF\xBB\xBF";

constexpr std::string_view kTypeNames[] = {"System.String", "System.Int32", "System.Boolean", "System.Single",
                                           "System.Int64"};

std::string_view TypeName(ParcelFile::ValueType t) { return kTypeNames[static_cast<int>(t)]; }

// The blanks allowed around a number in a parcel file: the C locale's white space.
bool IsWhite(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsWhite(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsWhite(s.back())) s.remove_suffix(1);
  return s;
}

template <class Int>
std::optional<Int> ParseInteger(std::string_view text) {
  // The form the game writes, an optional minus and up to nine digits, read
  // without the general parser (nine digits always fit).
  if (const size_t digits = text.size() - (!text.empty() && text.front() == '-');
      digits >= 1 && digits <= 9) {
    int64_t value = 0;
    size_t i = text.size() - digits;
    for (; i < text.size(); ++i) {
      const unsigned d = static_cast<unsigned char>(text[i]) - unsigned{'0'};
      if (d > 9) break;
      value = value * 10 + d;
    }
    if (i == text.size()) return static_cast<Int>(text.size() > digits ? -value : value);
  }
  std::string_view s = Trim(text);
  if (!s.empty() && s.front() == '+') {
    s.remove_prefix(1);
    if (s.empty() || s.front() == '-') return std::nullopt;
  }
  Int value{};
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  if (ec != std::errc() || end != s.data() + s.size() || s.empty()) return std::nullopt;
  return value;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

std::optional<bool> ParseBool(std::string_view text) {
  if (text == "True") return true;  // as the game writes them
  if (text == "False") return false;
  std::string_view s = Trim(text);
  if (EqualsNoCase(s, "true")) return true;
  if (EqualsNoCase(s, "false")) return false;
  return std::nullopt;
}

// Replaces every non-overlapping occurrence of from, left to right.
std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to) {
  std::string out;
  if (from.empty()) return std::string(text);
  out.reserve(text.size());
  size_t pos = 0;
  for (;;) {
    size_t hit = text.find(from, pos);
    if (hit == std::string_view::npos) break;
    out.append(text, pos, hit - pos);
    out.append(to);
    pos = hit + from.size();
  }
  out.append(text, pos);
  return out;
}

// The first of the table's marks at or after p: a separator character (';'
// and ':' differ only in the lowest bit) or the escape. Eight bytes a step:
// a byte of the word matches when it is zero after the XOR; the lowest
// flagged byte is exact, as borrows only run upwards.
const char* NextMark(const char* p, const char* end) {
  if constexpr (std::endian::native == std::endian::little) {
    constexpr uint64_t kOnes = 0x0101010101010101ull, kHigh = 0x8080808080808080ull;
    for (; end - p >= 8; p += 8) {
      uint64_t w;
      std::memcpy(&w, p, 8);
      const uint64_t sep = (w | kOnes) ^ (kOnes * ';');
      const uint64_t esc = w ^ (kOnes * '\\');
      const uint64_t hit = (((sep - kOnes) & ~sep) | ((esc - kOnes) & ~esc)) & kHigh;
      if (hit) return p + std::countr_zero(hit) / 8;
    }
  }
  while (p < end && (*p | 1) != ';' && *p != '\\') ++p;
  return p;
}

// Walks the table text once, entry by entry. Entries are split at " ; " and
// fields at " : "; a bare separator character inside a field is always
// escaped, so only the blank-separator-blank form counts. Entries are found
// before their fields: a " : " whose trailing blank begins a " ; " is part
// of its field.
class TableScanner {
 public:
  explicit TableScanner(std::string_view text) : s_(text.data()), n_(text.size()) {}

  struct Entry {
    std::string_view fields[3];
    size_t count = 0;      ///< fields of the entry, also beyond three
    unsigned escaped = 0;  ///< bit k: fields[k] holds a backslash
  };

  // The next entry that is not empty; false at the end of the text.
  bool Next(Entry& out) {
    while (!done_) {
      const size_t start = pos_;
      size_t fieldStart = start;
      size_t end = n_;
      out.count = 0;
      out.escaped = 0;
      for (size_t i = start;;) {
        i = static_cast<size_t>(NextMark(s_ + i, s_ + n_) - s_);
        if (i >= n_) {
          done_ = true;
          break;
        }
        const char c = s_[i];
        if (c == '\\') {
          if (out.count < 3) out.escaped |= 1u << out.count;
          ++i;
          continue;
        }
        if (i < start + 1 || i + 1 >= n_ || s_[i - 1] != ' ' || s_[i + 1] != ' ') {
          ++i;
          continue;
        }
        if (c == ';') {
          end = i - 1;
          pos_ = i + 2;
          break;
        }
        if (i < fieldStart + 1 || (i + 3 < n_ && s_[i + 2] == ';' && s_[i + 3] == ' ')) {
          ++i;
          continue;
        }
        if (out.count < 3) out.fields[out.count] = {s_ + fieldStart, i - 1 - fieldStart};
        ++out.count;
        fieldStart = i + 2;
        i += 2;
      }
      if (end == start) continue;
      if (out.count < 3) out.fields[out.count] = {s_ + fieldStart, end - fieldStart};
      ++out.count;
      return true;
    }
    return false;
  }

 private:
  const char* s_;
  size_t n_;
  size_t pos_ = 0;
  bool done_ = false;
};

// A float written with at most seven digits and no exponent ("41.66667",
// "-0.4271", "125"), which most stored values are; no value for any other
// form. The digits and the power of ten are both exact floats, so one float
// division gives the correctly rounded value, the one ParseFloat gives
// ("-0" included).
std::optional<float> ShortDecimalFloat(std::string_view text) {
  static constexpr float kPowers[] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f, 1e6f, 1e7f};
  const bool negative = !text.empty() && text.front() == '-';
  size_t i = negative;
  if (i == text.size() || text.size() - i > 8) return std::nullopt;
  int32_t digits = 0;
  int count = 0;
  int fraction = -1;  // digits after the point; -1 without one
  for (; i < text.size(); ++i) {
    const unsigned d = static_cast<unsigned char>(text[i]) - unsigned{'0'};
    if (d <= 9) {
      digits = digits * 10 + static_cast<int32_t>(d);
      ++count;
      if (fraction >= 0) ++fraction;
    } else if (text[i] == '.' && fraction < 0 && count > 0) {
      fraction = 0;
    } else {
      return std::nullopt;
    }
  }
  if (count > 7 || fraction == 0) return std::nullopt;
  const float value = static_cast<float>(digits) / kPowers[fraction < 0 ? 0 : fraction];
  return negative ? -value : value;
}

// Index into kTypeNames; -1 for a name the game does not write.
int TypeIndex(std::string_view type) {
  switch (type.size()) {
    case 12:
      return type == kTypeNames[1] ? 1 : type == kTypeNames[4] ? 4 : -1;
    case 13:
      return type == kTypeNames[3] ? 3 : type == kTypeNames[0] ? 0 : -1;
    case 14:
      return type == kTypeNames[2] ? 2 : -1;
    default:
      return -1;
  }
}

char* WriteRaw(char* out, std::string_view s) {
  std::memcpy(out, s.data(), s.size());
  return out + s.size();
}

// The escaping for the standard separator list, in one pass.
char* WriteEscaped(char* out, std::string_view s) {
  for (char c : s) {
    if (c == '\\' || c == ';' || c == ':') *out++ = '\\';
    *out++ = c;
  }
  return out;
}

}  // namespace

ParcelFile::ParcelFile(std::string_view sParcelName) {
  seperators = {std::string(PARAMETERS_SEPERATOR), std::string(KEY_VALUE_SEPERATOR)};
  std::string name(sParcelName);
  fileName = Services::Files().PathOf(ParcelFileName::Plain(name));
  secureFileName = Services::Files().PathOf(ParcelFileName::Enciphered(name));
  Load();
}

// ---- loading -------------------------------------------------------------

void ParcelFile::Load() {
  FileSystem& fs = Services::Files();
  // The enciphered file wins when both are there; when it cannot be read it
  // is moved aside and the plain one, if any, is used instead.
  for (int pass = 0; pass < 2; ++pass) {
    const bool enciphered = pass == 0;
    const std::string& path = enciphered ? secureFileName : fileName;
    bool& mayExist = enciphered ? secureMayExist_ : plainMayExist_;
    if (!fs.Exists(path)) {
      mayExist = false;
      continue;
    }
    // The game writes a few dozen KiB; a huge file is not one of ours, and
    // reading it whole would cost memory many times its size.
    if (const std::optional<std::uintmax_t> size = fs.FileSize(path); size && *size > kMaxFileBytes) {
      KeepAside(path, "it is " + std::to_string(*size) + " bytes, larger than any parcel file");
      continue;
    }
    std::optional<std::string> raw = fs.ReadAllText(path);
    if (!raw) {
      KeepAside(path, "it cannot be read");
      continue;
    }
    std::string text;
    if (enciphered) {
      if (Trim(*raw).empty()) {
        text.clear();  // an empty table is stored as an empty file
      } else {
        std::optional<std::string> plain = Cipher(UNDERDIG_PARCEL_KEY).DecryptFromBase64(*raw);
        if (!plain) {
          KeepAside(path, "it does not decipher");
          continue;
        }
        text = std::move(*plain);
      }
    } else {
      text = std::move(*raw);
    }
    if (std::string_view(text).substr(0, kBom.size()) == kBom) text.erase(0, kBom.size());
    // One final line end is not part of the table; a lone carriage return is.
    if (!text.empty() && text.back() == '\n') {
      text.pop_back();
      if (!text.empty() && text.back() == '\r') text.pop_back();
    }
    std::string problem;
    if (!Deserialize(text, problem)) {
      tallybookHashtable.clear();
      RebuildIndex();
      KeepAside(path, problem);
      continue;
    }
    wasEncrypted = enciphered;
    return;
  }
}

bool ParcelFile::Deserialize(std::string_view text, std::string& problem) {
  // A parcel's entries take about 36 characters each; sizing up front saves
  // regrowing a 500-entry table while a parcel loads.
  const size_t expected = text.size() / 32 + 1;
  tallybookHashtable.reserve(tallybookHashtable.size() + expected);
  if (tallybookIndex_.size() < expected * 2) {
    size_t capacity = 16;
    while (capacity < expected * 2) capacity *= 2;
    tallybookIndex_.assign(capacity, 0);
    RebuildIndex();
  }
  std::string unescaped;
  TableScanner scanner(text);
  TableScanner::Entry piece;
  while (scanner.Next(piece)) {
    if (piece.count < 3) {
      problem = "an entry has " + std::to_string(piece.count) + " fields";
      return false;
    }
    const std::string_view* fields = piece.fields;
    Entry& e = tallybookHashtable.emplace_back();
    if (!(piece.escaped & 1u)) {
      e.key.assign(fields[0]);
      // Hashed from the text rather than the key just copied: reading back
      // bytes that were only now written stalls the load.
      e.hash = HashOf(fields[0]);
    } else {
      e.key = DeEscapeNonSeperators(fields[0], seperators);
      e.hash = HashOf(e.key);
    }
    if (Find(e.key, e.hash)) {
      problem = "the key " + e.key + " occurs twice";
      return false;
    }
    std::string_view value = fields[1];
    if (piece.escaped & 2u) {
      unescaped = DeEscapeNonSeperators(value, seperators);
      value = unescaped;
    }
    const std::string_view type = fields[2];
    bool ok = true;
    switch (TypeIndex(type)) {
      case 0:
        e.type = ValueType::String;
        e.text.assign(value);
        break;
      case 1: {
        e.type = ValueType::Int32;
        auto v = ParseInteger<int32_t>(value);
        ok = v.has_value();
        e.integer = v.value_or(0);
        break;
      }
      case 2: {
        e.type = ValueType::Boolean;
        auto v = ParseBool(value);
        ok = v.has_value();
        e.integer = v.value_or(false) ? 1 : 0;
        break;
      }
      case 3: {
        e.type = ValueType::Single;
        auto v = ShortDecimalFloat(value);
        if (!v) v = ParseFloat(value);
        ok = v.has_value();
        e.real = v.value_or(0.0f);
        break;
      }
      case 4: {
        e.type = ValueType::Int64;
        auto v = ParseInteger<int64_t>(value);
        ok = v.has_value();
        e.integer = v.value_or(0);
        break;
      }
      default:
        // Kept without a value and written back as it was read; the name is
        // escaped like keys, so a separator in it cannot split the next entry.
        Log::Error("Unsupported type: " + std::string(type));
        e.hasValue = false;
        e.text.assign(value);
        if (!(piece.escaped & 4u)) {
          e.rawType.assign(type);
        } else {
          e.rawType = DeEscapeNonSeperators(type, seperators);
        }
    }
    if (!ok) {
      problem = "the value of " + e.key + " is not a " + std::string(type);
      return false;
    }
    IndexLast();
    if (piece.count > 3) {
      Log::Warning("Tallybook::Deserialize() parameterContent has " + std::to_string(piece.count) +
                   " elements");
    }
  }
  return true;
}

void ParcelFile::KeepAside(const std::string& path, const std::string& problem) {
  FileSystem& fs = Services::Files();
  std::string aside;
  for (int n = 1; n <= 100000; ++n) {
    aside = path + ".corrupt-" + std::to_string(n);
    if (!fs.Exists(aside)) break;
    aside.clear();
  }
  if (!aside.empty() && fs.Move(path, aside)) {
    (path == secureFileName ? secureMayExist_ : plainMayExist_) = false;
    Log::Error("ParcelFile:Load : " + path + " is unreadable (" + problem + "); kept as " + aside +
               ", starting empty");
  } else {
    // Writing now would replace the only copy of the stored data.
    flushBlocked_ = true;
    Log::Error("ParcelFile:Load : " + path + " is unreadable (" + problem +
               ") and cannot be moved aside; it will not be written");
  }
}

// ---- writing -------------------------------------------------------------

size_t ParcelFile::ValueTextBound(const Entry& e) {
  return e.hasValue && e.type != ValueType::String ? 24 : 2 * e.text.size();
}

char* ParcelFile::WriteValueText(char* out, const Entry& e) {
  if (!e.hasValue || e.type == ValueType::String) return WriteEscaped(out, e.text);
  switch (e.type) {
    case ValueType::Int32:
    case ValueType::Int64:
      return std::to_chars(out, out + 24, e.integer).ptr;
    case ValueType::Boolean:
      return e.integer ? WriteRaw(out, "True") : WriteRaw(out, "False");
    case ValueType::Single:
      return WriteFloat(out, e.real);
    case ValueType::String:
      break;
  }
  return out;
}

void ParcelFile::AppendValueText(std::string& out, const Entry& e) {
  const size_t at = out.size();
  out.resize(at + ValueTextBound(e));
  out.resize(static_cast<size_t>(WriteValueText(out.data() + at, e) - out.data()));
}

std::string ParcelFile::Serialize() const {
  size_t bound = 0;
  for (const Entry& e : tallybookHashtable) {
    bound += 2 * e.key.size() + ValueTextBound(e) + 2 * e.rawType.size() + 16 + 3 * kEntrySep.size();
  }
  std::string out(bound, '\0');
  char* p = out.data();
  bool first = true;
  for (const Entry& e : tallybookHashtable) {
    if (!first) p = WriteRaw(p, kEntrySep);
    first = false;
    p = WriteEscaped(p, e.key);
    p = WriteRaw(p, kFieldSep);
    p = WriteValueText(p, e);
    p = WriteRaw(p, kFieldSep);
    p = e.hasValue ? WriteRaw(p, TypeName(e.type)) : WriteEscaped(p, e.rawType);
  }
  out.resize(static_cast<size_t>(p - out.data()));
  return out;
}

bool ParcelFile::Flush(FileSystem::Durability durability) {
  if (!hashTableChanged) return true;
  if (flushBlocked_) {
    Log::Error("ParcelFile:Flush : " + fileName + " not written, its stored file could not be kept aside");
    return false;
  }
  serializedOutput = Serialize();
  const std::string& target = securityModeEnabled ? secureFileName : fileName;
  const std::string& other = securityModeEnabled ? fileName : secureFileName;
  FileSystem& fs = Services::Files();
  bool written;
  if (securityModeEnabled && !serializedOutput.empty()) {
    written =
        fs.WriteAllText(target, Cipher(UNDERDIG_PARCEL_KEY).EncryptToBase64(serializedOutput), durability);
  } else {
    written = fs.WriteAllText(target, serializedOutput, durability);
  }
  if (!written) {
    Log::Warning("Tallybook::Flush() opening file for writing failed: " + fileName);
    return false;
  }
  (securityModeEnabled ? secureMayExist_ : plainMayExist_) = true;
  bool& otherMayExist = securityModeEnabled ? plainMayExist_ : secureMayExist_;
  if (otherMayExist) {
    if (fs.Delete(other)) {
      otherMayExist = false;
    } else {
      // A stale enciphered file would be loaded in place of the one just written.
      Log::Error("ParcelFile:Flush : cannot delete " + other);
    }
  }
  serializedOutput.clear();
  return true;
}

// ---- table ---------------------------------------------------------------

size_t ParcelFile::HashOf(std::string_view key) {
  // Eight characters per step: keys are short and hashed on every lookup.
  auto load8 = [](const char* p) {
    uint64_t word;
    std::memcpy(&word, p, 8);
    return word;
  };
  auto mix = [](uint64_t h, uint64_t word) {
    h = (h ^ word) * 0xbf58476d1ce4e5b9ull;
    return h ^ (h >> 31);
  };
  const char* p = key.data();
  const size_t n = key.size();
  uint64_t h = n * 0x9E3779B97F4A7C15ull;
  if (n >= 8) {
    size_t i = 0;
    for (; i + 8 <= n; i += 8) h = mix(h, load8(p + i));
    if (i < n) h = mix(h, load8(p + n - 8));  // the last eight, overlapping
  } else {
    uint64_t word = 0;
    for (size_t i = 0; i < n; ++i) word |= uint64_t{static_cast<unsigned char>(p[i])} << (8 * i);
    h = mix(h, word);
  }
  h *= 0x94d049bb133111ebull;
  return static_cast<size_t>(h ^ (h >> 29));
}

const ParcelFile::Entry* ParcelFile::Find(std::string_view key, size_t hash) const {
  if (tallybookIndex_.empty()) return nullptr;
  const size_t mask = tallybookIndex_.size() - 1;
  for (size_t slot = hash & mask;; slot = (slot + 1) & mask) {
    const uint32_t at = tallybookIndex_[slot];
    if (at == 0) return nullptr;
    const Entry& e = tallybookHashtable[at - 1];
    if (e.hash == hash && e.key == key) return &e;
  }
}

void ParcelFile::IndexLast() {
  // Keep the slots at most half full so probes stay short.
  if (tallybookHashtable.size() * 2 > tallybookIndex_.size()) {
    RebuildIndex();
    return;
  }
  const size_t mask = tallybookIndex_.size() - 1;
  size_t slot = tallybookHashtable.back().hash & mask;
  while (tallybookIndex_[slot] != 0) slot = (slot + 1) & mask;
  tallybookIndex_[slot] = static_cast<uint32_t>(tallybookHashtable.size());
}

void ParcelFile::RebuildIndex() {
  size_t capacity = tallybookIndex_.empty() ? 16 : tallybookIndex_.size();
  while (capacity < tallybookHashtable.size() * 2) capacity *= 2;
  tallybookIndex_.assign(capacity, 0);
  const size_t mask = capacity - 1;
  for (size_t i = 0; i < tallybookHashtable.size(); ++i) {
    size_t slot = tallybookHashtable[i].hash & mask;
    while (tallybookIndex_[slot] != 0) slot = (slot + 1) & mask;
    tallybookIndex_[slot] = static_cast<uint32_t>(i + 1);
  }
}

ParcelFile::Entry& ParcelFile::Put(std::string_view key) {
  hashTableChanged = true;
  const size_t hash = HashOf(key);
  Entry* e = const_cast<Entry*>(Find(key, hash));
  if (!e) {
    e = &tallybookHashtable.emplace_back();
    e->key.assign(key);
    e->hash = hash;
    IndexLast();
  }
  e->hasValue = true;
  e->rawType.clear();
  e->text.clear();
  e->integer = 0;
  e->real = 0;
  return *e;
}

const ParcelFile::Entry* ParcelFile::TypedEntry(std::string_view key, ValueType type) const {
  const Entry* e = Find(key);
  if (!e || !e->hasValue) return nullptr;
  if (e->type != type) {
    throw ParcelFileTypeMismatch(std::string(key), std::string(TypeName(e->type)),
                                 std::string(TypeName(type)));
  }
  return e;
}

bool ParcelFile::HasKey(std::string_view key) const { return Find(key) != nullptr; }

void ParcelFile::SetString(std::string_view key, std::string_view text) {
  Entry& e = Put(key);
  e.type = ValueType::String;
  e.text = std::string(text);
}

void ParcelFile::SetInt(std::string_view key, int32_t value) {
  Entry& e = Put(key);
  e.type = ValueType::Int32;
  e.integer = value;
}

void ParcelFile::SetFloat(std::string_view key, float value) {
  Entry& e = Put(key);
  e.type = ValueType::Single;
  e.real = value;
}

void ParcelFile::SetBool(std::string_view key, bool value) {
  Entry& e = Put(key);
  e.type = ValueType::Boolean;
  e.integer = value ? 1 : 0;
}

void ParcelFile::SetLong(std::string_view key, int64_t value) {
  Entry& e = Put(key);
  e.type = ValueType::Int64;
  e.integer = value;
}

std::optional<std::string> ParcelFile::GetString(std::string_view key) const {
  const Entry* e = Find(key);
  if (!e || !e->hasValue) return std::nullopt;
  if (e->type == ValueType::String) return e->text;
  std::string out;
  AppendValueText(out, *e);
  return out;
}

std::string ParcelFile::GetString(std::string_view key, std::string_view defaultValue) {
  if (std::optional<std::string> v = GetString(key)) return *v;
  SetString(key, defaultValue);
  return std::string(defaultValue);
}

int32_t ParcelFile::GetInt(std::string_view key) const {
  const Entry* e = TypedEntry(key, ValueType::Int32);
  return e ? static_cast<int32_t>(e->integer) : 0;
}

int32_t ParcelFile::GetInt(std::string_view key, int32_t defaultValue) {
  if (const Entry* e = TypedEntry(key, ValueType::Int32)) return static_cast<int32_t>(e->integer);
  SetInt(key, defaultValue);
  return defaultValue;
}

int64_t ParcelFile::GetLong(std::string_view key) const {
  const Entry* e = TypedEntry(key, ValueType::Int64);
  return e ? e->integer : 0;
}

int64_t ParcelFile::GetLong(std::string_view key, int64_t defaultValue) {
  if (const Entry* e = TypedEntry(key, ValueType::Int64)) return e->integer;
  SetLong(key, defaultValue);
  return defaultValue;
}

float ParcelFile::GetFloat(std::string_view key) const {
  const Entry* e = TypedEntry(key, ValueType::Single);
  return e ? e->real : 0.0f;
}

float ParcelFile::GetFloat(std::string_view key, float defaultValue) {
  if (const Entry* e = TypedEntry(key, ValueType::Single)) return e->real;
  SetFloat(key, defaultValue);
  return defaultValue;
}

bool ParcelFile::GetBool(std::string_view key) const {
  const Entry* e = TypedEntry(key, ValueType::Boolean);
  return e ? e->integer != 0 : false;
}

bool ParcelFile::GetBool(std::string_view key, bool defaultValue) {
  if (const Entry* e = TypedEntry(key, ValueType::Boolean)) return e->integer != 0;
  SetBool(key, defaultValue);
  return defaultValue;
}

void ParcelFile::DeleteKey(std::string_view key) {
  const Entry* e = Find(key);
  if (!e) return;
  tallybookHashtable.erase(tallybookHashtable.begin() + (e - tallybookHashtable.data()));
  RebuildIndex();
}

void ParcelFile::DeleteAll() {
  tallybookHashtable.clear();
  RebuildIndex();
}

// ---- text helpers --------------------------------------------------------

std::string ParcelFile::EscapeNonSeperators(std::string_view text, const std::vector<std::string>& seps) {
  std::string out = ReplaceAll(text, "\\", "\\\\");
  for (const std::string& sep : seps) out = ReplaceAll(out, sep, "\\" + sep);
  return out;
}

std::string ParcelFile::DeEscapeNonSeperators(std::string_view text, const std::vector<std::string>& seps) {
  std::string out(text);
  for (const std::string& sep : seps) out = ReplaceAll(out, "\\" + sep, sep);
  return ReplaceAll(out, "\\\\", "\\");
}

std::string ParcelFile::FormatFloat(float value) {
  char buf[16];
  return std::string(buf, WriteFloat(buf, value));
}

char* ParcelFile::WriteFloat(char* out, float value) {
  if (std::isnan(value)) return WriteRaw(out, "NaN");
  if (std::isinf(value)) return WriteRaw(out, value > 0 ? "Infinity" : "-Infinity");
  if (value == 0) return WriteRaw(out, "0");  // negative zero too
  // A whole number below 10^7 has at most seven digits and needs no rounding;
  // most stored values (health, depths) are such.
  if (std::fabs(value) < 1e7f && value == std::trunc(value)) {
    return std::to_chars(out, out + 16, static_cast<int32_t>(value)).ptr;
  }

  if (value < 0) {
    *out++ = '-';
    value = -value;
  }
  char digits[7];
  int exponent = 0;
  FloatText::SevenDigits(value, digits, exponent);
  int n = 7;
  while (n > 1 && digits[n - 1] == '0') --n;

  if (exponent >= 7 || exponent < -4) {
    *out++ = digits[0];
    if (n > 1) {
      *out++ = '.';
      for (int i = 1; i < n; ++i) *out++ = digits[i];
    }
    *out++ = 'E';
    *out++ = exponent < 0 ? '-' : '+';
    const int mag = exponent < 0 ? -exponent : exponent;
    if (mag < 10) *out++ = '0';
    return std::to_chars(out, out + 3, mag).ptr;
  }
  if (exponent >= 0) {
    const int whole = exponent + 1;
    for (int i = 0; i < whole; ++i) *out++ = i < n ? digits[i] : '0';
    if (n > whole) {
      *out++ = '.';
      for (int i = whole; i < n; ++i) *out++ = digits[i];
    }
    return out;
  }
  *out++ = '0';
  *out++ = '.';
  for (int i = 0; i < -exponent - 1; ++i) *out++ = '0';
  for (int i = 0; i < n; ++i) *out++ = digits[i];
  return out;
}

std::optional<float> ParcelFile::ParseFloat(std::string_view text) {
  std::string_view s = Trim(text);
  if (s == "NaN") return std::numeric_limits<float>::quiet_NaN();
  if (s == "Infinity" || s == "+Infinity") return std::numeric_limits<float>::infinity();
  if (s == "-Infinity") return -std::numeric_limits<float>::infinity();
  bool negative = false;
  if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
    negative = s.front() == '-';
    s.remove_prefix(1);
  }
  // Only digits may start a number here (no "inf", "nan" or hexadecimal).
  if (s.empty() || !((s.front() >= '0' && s.front() <= '9') || s.front() == '.')) return std::nullopt;
  const char* end = s.data() + s.size();
  // Up to seven plain digits are a whole number a float holds exactly; the
  // common case, read without the general parser.
  if (s.size() <= 7) {
    int32_t whole = 0;
    auto [wend, wec] = std::from_chars(s.data(), end, whole);
    if (wec == std::errc() && wend == end)
      return negative ? -static_cast<float>(whole) : static_cast<float>(whole);
  }
  const std::optional<float> value = FloatText::ParseDecimal(s);
  if (!value) return std::nullopt;
  return negative ? -*value : *value;
}

}  // namespace underdig
