#include "world/parcel_file.h"

#include <cassert>
#include <charconv>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>

#include "config.h"
#include "platform/cipher.h"
#include "platform/file_system.h"
#include "platform/log.h"
#include "platform/services.h"
#include "world/parcel_file_type_mismatch.h"

namespace underdig {
namespace {

constexpr std::string_view kEntrySep = " ; ";
constexpr std::string_view kFieldSep = " : ";
constexpr std::string_view kBom = "\xEF\xBB\xBF";

constexpr std::string_view kTypeNames[] = {"System.String", "System.Int32", "System.Boolean", "System.Single",
                                           "System.Int64"};

std::string_view TypeName(ParcelFile::ValueType t) { return kTypeNames[static_cast<int>(t)]; }

// The blanks the original number parser skips around a value.
bool IsWhite(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsWhite(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsWhite(s.back())) s.remove_suffix(1);
  return s;
}

template <class Int>
std::optional<Int> ParseInteger(std::string_view text) {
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
  std::string_view s = Trim(text);
  if (EqualsNoCase(s, "true")) return true;
  if (EqualsNoCase(s, "false")) return false;
  return std::nullopt;
}

bool NeedsEscape(std::string_view s) {
  for (char c : s) {
    if (c == '\\' || c == ';' || c == ':') return true;
  }
  return false;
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

size_t HashOf(std::string_view key) { return std::hash<std::string_view>{}(key); }

FileSystem& Files() {
  assert(Services::files && "ParcelFile needs Services::files");
  return *Services::files;
}

}  // namespace

ParcelFile::ParcelFile(std::string_view sParcelName) {
  seperators = {std::string(PARAMETERS_SEPERATOR), std::string(KEY_VALUE_SEPERATOR)};
  std::string name(sParcelName);
  fileName = Files().PathOf(name + ".txt");
  secureFileName = Files().PathOf("Advanced" + name + ".txt");
  Load();
}

// ---- loading -------------------------------------------------------------

void ParcelFile::Load() {
  FileSystem& fs = Files();
  // The enciphered file wins when both are there; when it cannot be read it
  // is moved aside and the plain one, if any, is used instead.
  for (int pass = 0; pass < 2; ++pass) {
    const bool enciphered = pass == 0;
    const std::string& path = enciphered ? secureFileName : fileName;
    if (!fs.Exists(path)) continue;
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
    serializedInput = std::move(text);
    wasEncrypted = enciphered;
    return;
  }
}

bool ParcelFile::Deserialize(std::string_view text, std::string& problem) {
  size_t pos = 0;
  while (pos <= text.size()) {
    size_t stop = text.find(kEntrySep, pos);
    if (stop == std::string_view::npos) stop = text.size();
    std::string_view piece = text.substr(pos, stop - pos);
    pos = stop + kEntrySep.size();
    if (piece.empty()) continue;

    std::string_view fields[3];
    size_t count = 0;
    size_t fpos = 0;
    for (;;) {
      size_t fstop = piece.find(kFieldSep, fpos);
      std::string_view field =
          piece.substr(fpos, fstop == std::string_view::npos ? piece.npos : fstop - fpos);
      if (count < 3) fields[count] = field;
      ++count;
      if (fstop == std::string_view::npos) break;
      fpos = fstop + kFieldSep.size();
    }
    if (count < 3) {
      problem = "an entry has " + std::to_string(count) + " fields";
      return false;
    }

    Entry e;
    e.key = fields[0].find('\\') == std::string_view::npos ? std::string(fields[0])
                                                           : DeEscapeNonSeperators(fields[0], seperators);
    std::string value = fields[1].find('\\') == std::string_view::npos
                            ? std::string(fields[1])
                            : DeEscapeNonSeperators(fields[1], seperators);
    std::string_view type = fields[2];
    if (Find(e.key)) {
      problem = "the key " + e.key + " occurs twice";
      return false;
    }
    bool ok = true;
    if (type == kTypeNames[0]) {
      e.type = ValueType::String;
      e.text = std::move(value);
    } else if (type == kTypeNames[1]) {
      e.type = ValueType::Int32;
      auto v = ParseInteger<int32_t>(value);
      ok = v.has_value();
      e.integer = v.value_or(0);
    } else if (type == kTypeNames[2]) {
      e.type = ValueType::Boolean;
      auto v = ParseBool(value);
      ok = v.has_value();
      e.integer = v.value_or(false) ? 1 : 0;
    } else if (type == kTypeNames[3]) {
      e.type = ValueType::Single;
      auto v = ParseFloat(value);
      ok = v.has_value();
      e.real = v.value_or(0.0f);
    } else if (type == kTypeNames[4]) {
      e.type = ValueType::Int64;
      auto v = ParseInteger<int64_t>(value);
      ok = v.has_value();
      e.integer = v.value_or(0);
    } else {
      // Kept without a value; its text is written back as it was read.
      Log::Error("Unsupported type: " + std::string(type));
      e.hasValue = false;
      e.text = std::move(value);
      e.rawType = std::string(type);
    }
    if (!ok) {
      problem = "the value of " + e.key + " is not a " + std::string(type);
      return false;
    }
    AppendEntry(std::move(e));
    if (count > 3) {
      Log::Warning("Tallybook::Deserialize() parameterContent has " + std::to_string(count) + " elements");
    }
  }
  return true;
}

void ParcelFile::KeepAside(const std::string& path, const std::string& problem) {
  FileSystem& fs = Files();
  std::string aside;
  for (int n = 1;; ++n) {
    aside = path + ".corrupt-" + std::to_string(n);
    if (!fs.Exists(aside)) break;
  }
  if (fs.Move(path, aside)) {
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

void ParcelFile::AppendValueText(std::string& out, const Entry& e) {
  auto appendEscaped = [&out](std::string_view s) {
    if (NeedsEscape(s)) {
      static const std::vector<std::string> seps{";", ":"};
      out += EscapeNonSeperators(s, seps);
    } else {
      out += s;
    }
  };
  if (!e.hasValue) {
    appendEscaped(e.text);
    return;
  }
  char buf[24];
  switch (e.type) {
    case ValueType::String:
      appendEscaped(e.text);
      break;
    case ValueType::Int32:
    case ValueType::Int64: {
      auto res = std::to_chars(buf, buf + sizeof buf, e.integer);
      out.append(buf, res.ptr);
      break;
    }
    case ValueType::Boolean:
      out += e.integer ? "True" : "False";
      break;
    case ValueType::Single:
      out += FormatFloat(e.real);
      break;
  }
}

std::string ParcelFile::Serialize() const {
  std::string out;
  out.reserve(tallybookHashtable.size() * 36);
  bool first = true;
  for (const Entry& e : tallybookHashtable) {
    if (!first) out += kEntrySep;
    first = false;
    if (NeedsEscape(e.key)) {
      out += EscapeNonSeperators(e.key, seperators);
    } else {
      out += e.key;
    }
    out += kFieldSep;
    AppendValueText(out, e);
    out += kFieldSep;
    out += e.hasValue ? TypeName(e.type) : std::string_view(e.rawType);
  }
  return out;
}

void ParcelFile::Flush() {
  if (!hashTableChanged) return;
  if (flushBlocked_) {
    Log::Error("ParcelFile:Flush : " + fileName + " not written, its stored file could not be kept aside");
    return;
  }
  serializedOutput = Serialize();
  const std::string& target = securityModeEnabled ? secureFileName : fileName;
  const std::string& other = securityModeEnabled ? fileName : secureFileName;
  FileSystem& fs = Files();
  bool written;
  if (securityModeEnabled && !serializedOutput.empty()) {
    written = fs.WriteAllText(target, Cipher(UNDERDIG_PARCEL_KEY).EncryptToBase64(serializedOutput));
  } else {
    written = fs.WriteAllText(target, serializedOutput);
  }
  if (!written) {
    Log::Warning("Tallybook::Flush() opening file for writing failed: " + fileName);
    return;
  }
  if (!fs.Delete(other)) {
    // A stale enciphered file would be loaded in place of the one just written.
    Log::Error("ParcelFile:Flush : cannot delete " + other);
  }
  serializedOutput.clear();
}

// ---- table ---------------------------------------------------------------

const ParcelFile::Entry* ParcelFile::Find(std::string_view key) const {
  if (tallybookIndex_.empty()) return nullptr;
  const size_t mask = tallybookIndex_.size() - 1;
  for (size_t slot = HashOf(key) & mask;; slot = (slot + 1) & mask) {
    uint32_t at = tallybookIndex_[slot];
    if (at == 0) return nullptr;
    if (tallybookHashtable[at - 1].key == key) return &tallybookHashtable[at - 1];
  }
}

ParcelFile::Entry* ParcelFile::Find(std::string_view key) {
  return const_cast<Entry*>(static_cast<const ParcelFile*>(this)->Find(key));
}

void ParcelFile::AppendEntry(Entry entry) {
  tallybookHashtable.push_back(std::move(entry));
  // Keep the slots at most half full so probes stay short.
  if (tallybookHashtable.size() * 2 > tallybookIndex_.size()) {
    RebuildIndex();
    return;
  }
  const size_t mask = tallybookIndex_.size() - 1;
  size_t slot = HashOf(tallybookHashtable.back().key) & mask;
  while (tallybookIndex_[slot] != 0) slot = (slot + 1) & mask;
  tallybookIndex_[slot] = static_cast<uint32_t>(tallybookHashtable.size());
}

void ParcelFile::RebuildIndex() {
  size_t capacity = 16;
  while (capacity < tallybookHashtable.size() * 2) capacity *= 2;
  tallybookIndex_.assign(capacity, 0);
  const size_t mask = capacity - 1;
  for (size_t i = 0; i < tallybookHashtable.size(); ++i) {
    size_t slot = HashOf(tallybookHashtable[i].key) & mask;
    while (tallybookIndex_[slot] != 0) slot = (slot + 1) & mask;
    tallybookIndex_[slot] = static_cast<uint32_t>(i + 1);
  }
}

ParcelFile::Entry& ParcelFile::Put(std::string_view key) {
  hashTableChanged = true;
  Entry* e = Find(key);
  if (!e) {
    Entry fresh;
    fresh.key = std::string(key);
    AppendEntry(std::move(fresh));
    e = &tallybookHashtable.back();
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
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
  if (value == 0) return "0";  // negative zero too

  // Seven significant digits, correctly rounded: d.dddddde[+-]x
  char sci[32];
  auto res = std::to_chars(sci, sci + sizeof sci, value, std::chars_format::scientific, 6);
  std::string_view s(sci, static_cast<size_t>(res.ptr - sci));
  const bool negative = s.front() == '-';
  if (negative) s.remove_prefix(1);
  const size_t ePos = s.find('e');
  char digits[8];
  size_t n = 0;
  for (size_t i = 0; i < ePos; ++i) {
    if (s[i] != '.') digits[n++] = s[i];
  }
  while (n > 1 && digits[n - 1] == '0') --n;
  int exponent = 0;
  std::string_view exp = s.substr(ePos + 1);
  if (exp.front() == '+') exp.remove_prefix(1);
  std::from_chars(exp.data(), exp.data() + exp.size(), exponent);

  std::string out;
  if (negative) out += '-';
  if (exponent >= 7 || exponent < -4) {
    out += digits[0];
    if (n > 1) {
      out += '.';
      out.append(digits + 1, n - 1);
    }
    out += exponent < 0 ? "E-" : "E+";
    const int mag = exponent < 0 ? -exponent : exponent;
    if (mag < 10) out += '0';
    out += std::to_string(mag);
  } else if (exponent >= 0) {
    const size_t whole = static_cast<size_t>(exponent) + 1;
    for (size_t i = 0; i < whole; ++i) out += i < n ? digits[i] : '0';
    if (n > whole) {
      out += '.';
      out.append(digits + whole, n - whole);
    }
  } else {
    out += "0.";
    out.append(static_cast<size_t>(-exponent - 1), '0');
    out.append(digits, n);
  }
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
  // from_chars would also take "inf" and "nan"; only digits may start a number here.
  if (s.empty() || !((s.front() >= '0' && s.front() <= '9') || s.front() == '.')) return std::nullopt;
  const char* end = s.data() + s.size();
  float value = 0;
  auto [ptr, ec] = std::from_chars(s.data(), end, value, std::chars_format::general);
  if (ec == std::errc::result_out_of_range && ptr == end) {
    // Beyond the float range: saturate to infinity, or round a tiny one to zero.
    double wide = 0;
    auto [wptr, wec] = std::from_chars(s.data(), end, wide, std::chars_format::general);
    if (wec != std::errc() || wptr != end) return std::nullopt;
    value = std::fabs(wide) > std::numeric_limits<float>::max() ? std::numeric_limits<float>::infinity()
                                                                : static_cast<float>(wide);
  } else if (ec != std::errc() || ptr != end) {
    return std::nullopt;
  }
  return negative ? -value : value;
}

}  // namespace underdig
