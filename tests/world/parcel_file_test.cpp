/*
 * Checks the keyed table that ParcelFile keeps and stores as text, running it on real files in a
 * scratch directory. The fixture installs its file system in Services::files and gathers log lines
 * by level, so it must exist before a test constructs a table, which loads at once. A test then
 * sets or gets values, calls Flush, and compares stored bytes, log text and remaining files. Plain
 * and enciphered text live under two names, and the tests fix which one is read, replaced or set
 * aside as a numbered .corrupt copy. PlainSplit and ParseFloat act as references for random texts.
 */
#include "world/parcel_file.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <bit>
#include <charconv>
#include <clocale>
#include <cmath>
#include <csignal>
#include <limits>
#include <locale>
#include <random>

#include "config.h"
#include "platform/cipher.h"
#include "platform/file_system.h"
#include "platform/log.h"
#include "platform/services.h"
#include "test_dir.h"
#include "world/parcel_file_type_mismatch.h"

namespace underdig {
namespace {

// A file system whose writes or moves can be made to fail, as a full or
// read-only disk would.
class FlakyFiles : public FileSystem {
 public:
  using FileSystem::FileSystem;
  bool failWrites = false;
  bool failMoves = false;
  // The flag is tested first, so a forced failure returns before the base class touches the disk
  // and the stored file keeps its old bytes.
  bool WriteAllText(const std::string& path, std::string_view text, Durability durability) override {
    return !failWrites && FileSystem::WriteAllText(path, text, durability);
  }
  bool Move(const std::string& from, const std::string& to) override {
    return !failMoves && FileSystem::Move(from, to);
  }
  // Counts calls, not successes: it goes up before the base class runs, so a delete of a missing
  // file is counted too.
  int deletes = 0;
  bool Delete(const std::string& path) override {
    ++deletes;
    return FileSystem::Delete(path);
  }
};

class ParcelFileTest : public ::testing::Test {
 protected:
  ParcelFileTest() : files(dir.path) {
    Services::files = &files;
    Log::SetSink([this](Log::Level level, std::string_view line) {
      (level == Log::Level::Error     ? errors
       : level == Log::Level::Warning ? warnings
                                      : infos) += std::string(line) + "\n";
    });
  }
  // The sink captures this and appends to the three strings, so it has to be unhooked before they
  // are destroyed. Clearing Services::files likewise leaves no pointer to a dead member for the
  // next test.
  ~ParcelFileTest() override {
    Log::SetSink({});
    Services::files = nullptr;
  }

  std::string Plain(const std::string& name = "p") { return files.PathOf(name + ".txt"); }
  std::string Secure(const std::string& name = "p") { return files.PathOf("Advanced" + name + ".txt"); }
  // The qualified call bypasses the FlakyFiles override, so a test can place a file even while
  // failWrites is set. The ASSERT returns only from this helper; the calling test goes on.
  void Store(const std::string& path, std::string_view text) {
    ASSERT_TRUE(files.FileSystem::WriteAllText(path, text));
  }
  // A missing file reads as "<missing>", which keeps it apart from a file that exists but is
  // empty.
  std::string Read(const std::string& path) { return files.ReadAllText(path).value_or("<missing>"); }

  // Declared before files because the constructor builds files from dir.path, and members are
  // initialised in the order of declaration.
  TestDir dir;
  FlakyFiles files;
  std::string errors, warnings, infos;
};

// The "Advanced" prefix goes in front of the file name, inside the same directory, not in front of
// the whole path.
TEST_F(ParcelFileTest, FormsBothPathsFromTheName) {
  ParcelFile f("parcel_game_3_m10_m15");
  EXPECT_EQ(f.FileName(), dir.path + "/parcel_game_3_m10_m15.txt");
  EXPECT_EQ(f.SecureFileName(), dir.path + "/Advancedparcel_game_3_m10_m15.txt");
}

// Entries appear in the order they were set, joined by " ; " with none at the end. Keys are
// escaped as values are, and an empty string leaves two blanks in a row between its colons.
TEST_F(ParcelFileTest, WritesEveryTypeInTheExactTextForm) {
  ParcelFile f("p");
  f.SetInt("3_7_cellType", -7);
  f.SetFloat("3_7_fHealth", 37.5f);
  f.SetBool("3_7_bRevealed", true);
  f.SetBool("IsExists", false);
  f.SetLong("big", -9000000000LL);
  f.SetString("name", "a:b;c\\d");
  f.SetString("k;:\\", "");
  f.Flush();
  EXPECT_EQ(Read(Plain()),
            "3_7_cellType : -7 : System.Int32 ; 3_7_fHealth : 37.5 : System.Single ; "
            "3_7_bRevealed : True : System.Boolean ; IsExists : False : System.Boolean ; "
            "big : -9000000000 : System.Int64 ; name : a\\:b\\;c\\\\d : System.String ; "
            "k\\;\\:\\\\ :  : System.String");
}

// Seven significant digits are kept, so the written text need not restore the same float: 16777216
// is written as 1.677722E+07, which ParseFloat reads as 16777220. Fixed notation reaches down to
// 0.0001 and up to seven whole digits; beyond that an exponent of at least two digits is used.
// Negative zero loses its sign.
TEST_F(ParcelFileTest, FormatsFloatsAsTheGeneralSevenDigitForm) {
  // The halfway cases are floats that hold the tie exactly. Rounding to even would turn 1234566.5
  // into 1234566, whereas the expected 1234567 shows rounding away from zero; 1234567.5 gives
  // 1234568 under either rule.
  const struct {
    float value;
    const char* text;
  } cases[] = {
      {1.0f / 3.0f, "0.3333333"},
      {16777216.0f, "1.677722E+07"},
      {0.00001f, "1E-05"},
      {0.0001f, "0.0001"},
      {-0.0f, "0"},
      {0.0f, "0"},
      {std::nextafter(2.5f, 3.0f), "2.5"},
      {100.0f, "100"},
      {1234567.0f, "1234567"},
      {12345678.0f, "1.234568E+07"},
      {9999999.0f, "9999999"},
      {-9999999.0f, "-9999999"},
      {10000000.0f, "1E+07"},  // the first whole number past seven digits
      {-150.0f, "-150"},
      {9999.99951171875f, "10000"},  // rounding carries into a new digit
      {99999992.0f, "9.999999E+07"},
      {-1.5f, "-1.5"},
      // exact halfway cases round away from zero
      {12345665.0f, "1.234567E+07"},
      {1234566.5f, "1234567"},
      {-1234566.5f, "-1234567"},
      {1234567.5f, "1234568"},
      {99999995.0f, "9.999999E+07"},  // not a tie: the float is 99999992
      {37.5f, "37.5"},
      {0.1f, "0.1"},
      {123.456f, "123.456"},
      {-0.000123f, "-0.000123"},
      {1.5e-7f, "1.5E-07"},
      {3.4028235e38f, "3.402823E+38"},
      {1e-45f, "1.401298E-45"},
      {std::numeric_limits<float>::infinity(), "Infinity"},
      {-std::numeric_limits<float>::infinity(), "-Infinity"},
      {std::numeric_limits<float>::quiet_NaN(), "NaN"},
  };
  for (const auto& c : cases) EXPECT_EQ(ParcelFile::FormatFloat(c.value), c.text) << c.text;
}

// Values too large for a float saturate to infinity and values too small become zero; neither
// counts as a parse failure. Blanks around the number and a leading plus are accepted.
TEST_F(ParcelFileTest, ParsesDecimalFloatsOnly) {
  const struct {
    const char* text;
    float value;
  } good[] = {
      {"100", 100.0f},
      {"-250", -250.0f},
      {"0000123", 123.0f},
      {"9999999", 9999999.0f},
      {"16777217", 16777216.0f},  // eight digits: rounded to the nearest float
      {" -1.5 ", -1.5f},
      {"+2.5", 2.5f},
      {"1E-05", 1e-5f},
      {"1.677722E+07", 16777220.0f},
      {".5", 0.5f},
      {"5.", 5.0f},
      {"1e3", 1000.0f},
      {"0.3333333", 0.3333333f},
      {"1e39", std::numeric_limits<float>::infinity()},
      {"-1e39", -std::numeric_limits<float>::infinity()},
      {"1e-50", 0.0f},
      // Past the double range too: the same saturation and rounding.
      {"1e400", std::numeric_limits<float>::infinity()},
      {"-1e400", -std::numeric_limits<float>::infinity()},
      {"0.00001e400", std::numeric_limits<float>::infinity()},
      {"1e-400", 0.0f},
      {"12345e-404", 0.0f},
      {"1e99999999999999999999", std::numeric_limits<float>::infinity()},
      {"Infinity", std::numeric_limits<float>::infinity()},
      {"-Infinity", -std::numeric_limits<float>::infinity()},
  };
  for (const auto& c : good) EXPECT_EQ(ParcelFile::ParseFloat(c.text), c.value) << c.text;
  // NaN differs from itself and -0 equals 0, so neither fits the equality loop above. The
  // fallbacks 0 and 1 make a refused parse fail these checks instead of passing by luck.
  EXPECT_TRUE(std::isnan(ParcelFile::ParseFloat("NaN").value_or(0)));
  EXPECT_TRUE(std::signbit(ParcelFile::ParseFloat("-0").value_or(1)));
  // Only the spellings Infinity and NaN are taken, so "inf" and "nan" are refused, as are a comma,
  // hexadecimal, an exponent without digits and a point alone.
  for (const char* bad :
       {"", " ", "abc", "1.5.2", "1,5", "inf", "nan", "--1", "+-1", "1e", "0x10", "1 2", "."}) {
    EXPECT_EQ(ParcelFile::ParseFloat(bad), std::nullopt) << bad;
  }
}

// A player's machine set to German writes and reads the same files.
TEST_F(ParcelFileTest, NumbersIgnoreTheLocale) {
  // Under this facet a locale-aware stream would print 37.5 as 37,5 and 1234567 as 1.234.567. The
  // grouping string holds the character with value 3, meaning groups of three digits, not the
  // digit '3'.
  struct Comma : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
    char do_thousands_sep() const override { return '.'; }
    std::string do_grouping() const override { return "\3"; }
  };
  // The locale object takes over the facet and frees it with its last reference, so the bare new
  // needs no delete.
  const std::locale oldGlobal = std::locale::global(std::locale(std::locale::classic(), new Comma));
  // Copied into a string because a later setlocale call may overwrite the buffer behind the
  // returned pointer.
  const std::string oldC = std::setlocale(LC_ALL, nullptr);
  // The C functions follow only a locale installed on the machine.
  const bool german = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
  {
    ParcelFile f("p");
    f.SetFloat("f", 37.5f);
    f.SetFloat("e", 1e-5f);
    f.SetInt("i", 1234567);
    f.SetLong("l", -1234567890123LL);
    f.Flush();
    EXPECT_EQ(Read(Plain()),
              "f : 37.5 : System.Single ; e : 1E-05 : System.Single ; i : 1234567 : System.Int32 ; "
              "l : -1234567890123 : System.Int64");
    ParcelFile g("p");
    EXPECT_EQ(g.GetFloat("f"), 37.5f);
    EXPECT_EQ(g.GetFloat("e"), 1e-5f);
    EXPECT_EQ(g.GetString("f"), "37.5");
    EXPECT_EQ(ParcelFile::ParseFloat("37,5"), std::nullopt);
  }
  // Both locales belong to the whole process and would leak into later tests. The checks above are
  // EXPECTs, which do not leave the function on failure, so these two lines are still reached.
  std::setlocale(LC_ALL, oldC.c_str());
  std::locale::global(oldGlobal);
  EXPECT_TRUE(errors.empty()) << errors << (german ? "" : " (no de_DE.UTF-8 here)");
}

// Backslashes have to be doubled before separators are marked; in the other order the marking
// backslashes would themselves be doubled. The text \; first becomes \\; and then \\\; with three
// backslashes.
TEST_F(ParcelFileTest, EscapingDoublesBackslashesThenMarksSeparators) {
  const std::vector<std::string> seps{";", ":"};
  EXPECT_EQ(ParcelFile::EscapeNonSeperators("a:b", seps), "a\\:b");
  EXPECT_EQ(ParcelFile::EscapeNonSeperators("\\", seps), "\\\\");
  EXPECT_EQ(ParcelFile::EscapeNonSeperators("x ; y : z", seps), "x \\; y \\: z");
  for (std::string text : {"", "plain", "\\", "\\\\", "\\;", "\\:", ";:", ":;", "\\;:\\", " ; ", " : ",
                           "a\\ : b", ";;\\\\::", "\\\\\\;"}) {
    // An escaped separator has a backslash directly in front of it, so the blank-mark-blank
    // pattern cannot occur inside a field. That is what lets a reader split the text first and
    // unescape the pieces afterwards.
    std::string escaped = ParcelFile::EscapeNonSeperators(text, seps);
    EXPECT_EQ(escaped.find(" ; "), std::string::npos) << text;
    EXPECT_EQ(escaped.find(" : "), std::string::npos) << text;
    EXPECT_EQ(ParcelFile::DeEscapeNonSeperators(escaped, seps), text) << text;
  }
}

TEST_F(ParcelFileTest, EveryValueSurvivesAWriteAndARead) {
  const std::string awkward[] = {"a;b", "c:d", "e\\f", " ; ",    " : ",     "\\;",
                                 "g\\", ":",   "end ", " start", "\xC3\xBC"};
  {
    ParcelFile f("p");
    // The modulo closes a ring: each string is the key of the next one and the last wraps to the
    // first, so every awkward text is tried both as key and as value.
    for (size_t i = 0; i < std::size(awkward); ++i)
      f.SetString(awkward[i], awkward[(i + 1) % std::size(awkward)]);
    f.SetInt("i", std::numeric_limits<int32_t>::min());
    f.SetLong("l", std::numeric_limits<int64_t>::max());
    f.SetFloat("f", 0.3333333f);
    f.SetFloat("tiny", 1e-5f);
    f.SetFloat("inf", -std::numeric_limits<float>::infinity());
    f.SetBool("b", true);
    f.Flush();
  }
  ParcelFile g("p");
  // Loading fills the table without marking it changed; otherwise a table that was only read would
  // be rewritten by the next Flush.
  EXPECT_FALSE(g.HashTableChanged());
  // Eleven awkward strings plus the six typed keys make 17; a badly escaped separator would split
  // an entry or get the whole file refused.
  EXPECT_EQ(g.Count(), std::size(awkward) + 6);
  for (size_t i = 0; i < std::size(awkward); ++i) {
    EXPECT_EQ(g.GetString(awkward[i]), awkward[(i + 1) % std::size(awkward)]) << awkward[i];
  }
  EXPECT_EQ(g.GetInt("i"), std::numeric_limits<int32_t>::min());
  EXPECT_EQ(g.GetLong("l"), std::numeric_limits<int64_t>::max());
  EXPECT_EQ(g.GetFloat("f"), 0.3333333f);
  EXPECT_EQ(g.GetFloat("tiny"), 1e-5f);
  EXPECT_EQ(g.GetFloat("inf"), -std::numeric_limits<float>::infinity());
  EXPECT_TRUE(g.GetBool("b"));
  // GetString gives any value in its written form.
  EXPECT_EQ(g.GetString("b"), "True");
  EXPECT_EQ(g.GetString("tiny"), "1E-05");
  EXPECT_EQ(g.GetString("i"), "-2147483648");
  EXPECT_TRUE(errors.empty()) << errors;
}

// These forms are accepted on reading though SetInt, SetLong and SetBool do not write them: a plus
// sign, extra blanks, leading zeros and any letter case in True. Reading them does not mark the
// table changed, so the file keeps its spelling until something is set.
TEST_F(ParcelFileTest, ReadsLenientNumberAndBoolForms) {
  Store(Plain(),
        "a :  +12  : System.Int32 ; b : tRuE : System.Boolean ; c :  false : System.Boolean ; "
        "d : -0012 : System.Int64 ; e : 1.5e2 : System.Single");
  ParcelFile f("p");
  EXPECT_EQ(f.GetInt("a"), 12);
  EXPECT_TRUE(f.GetBool("b"));
  EXPECT_FALSE(f.GetBool("c", true));
  EXPECT_EQ(f.GetLong("d"), -12);
  EXPECT_EQ(f.GetFloat("e"), 150.0f);
  EXPECT_FALSE(f.HashTableChanged());
}

// Without the trimming, the line end would join the last type name, and the byte order mark would
// join the first key, so that "k" would not be found.
TEST_F(ParcelFileTest, FinalLineEndAndByteOrderMarkAreNotPartOfTheTable) {
  const std::string body = "k : 5 : System.Int32 ; s : x : System.String";
  for (const std::string& text : {body, body + "\n", body + "\r\n", "\xEF\xBB\xBF" + body + "\r\n"}) {
    Store(Plain(), text);
    ParcelFile f("p");
    EXPECT_EQ(f.GetInt("k"), 5);
    EXPECT_EQ(f.GetString("s"), "x");
    EXPECT_EQ(f.Count(), 2u);
  }
  EXPECT_TRUE(errors.empty()) << errors;
}

// Only a line feed, alone or after a carriage return, counts as a line end. A carriage return by
// itself stays in the text, giving the type name "System.Int32\r", which matches no supported
// type; the entry before it still loads.
TEST_F(ParcelFileTest, LoneCarriageReturnSpoilsTheLastTypeName) {
  Store(Plain(), "a : 1 : System.Int32 ; k : 5 : System.Int32\r");
  ParcelFile f("p");
  EXPECT_EQ(errors, "Unsupported type: System.Int32\r\n");
  EXPECT_EQ(f.GetInt("a"), 1);
  // Present, but without a value: reads as absent.
  EXPECT_TRUE(f.HasKey("k"));
  EXPECT_EQ(f.GetInt("k"), 0);
  EXPECT_EQ(f.GetString("k"), std::nullopt);
  EXPECT_FALSE(f.HashTableChanged());
  // A getter given a default stores it when there is no value. This both replaces the valueless
  // entry in its old place and marks the table changed, which is why the Flush below writes.
  EXPECT_EQ(f.GetInt("k", 9), 9);  // the default replaces it
  f.Flush();
  EXPECT_EQ(Read(Plain()), "a : 1 : System.Int32 ; k : 9 : System.Int32");
}

TEST_F(ParcelFileTest, UnsupportedTypeIsWrittenBackAsRead) {
  Store(Plain(), "k : 4\\:2 : System.Decimal ; n : 1 : System.Int32");
  ParcelFile f("p");
  EXPECT_EQ(errors, "Unsupported type: System.Decimal\n");
  // Setting another key is needed to mark the table changed; without it Flush would write nothing
  // and the check would only see the original bytes.
  f.SetInt("n", 2);
  f.Flush();
  EXPECT_EQ(Read(Plain()), "k : 4\\:2 : System.Decimal ; n : 2 : System.Int32");
}

// An unknown type name holding separators must not split the entries
// around it when it is written back, and reads back the same.
TEST_F(ParcelFileTest, UnknownTypeNamesSurviveRoundTripsWithSeparatorsInThem) {
  // In the first case the final " ;" has no blank after it, so it is no separator and belongs to
  // the type name "T ;". Written back unescaped, it would gain a blank from the next " ; " and end
  // the entry too early; hence "T \;".
  const struct {
    const char* stored;
    const char* written;
  } cases[] = {
      {"a : v : T ;", "a : v : T \\; ; b : 1 : System.Int32"},
      {"a : v : T\\; x:y", "a : v : T\\; x\\:y ; b : 1 : System.Int32"},
      {"a : v : Odd\\\\Name", "a : v : Odd\\\\Name ; b : 1 : System.Int32"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored);
    Store(Plain(), c.stored);
    {
      ParcelFile f("p");
      f.SetInt("b", 1);
      f.Flush();
    }
    EXPECT_EQ(Read(Plain()), c.written);
    // Read again: the same two keys, and the same bytes when written again.
    ParcelFile again("p");
    EXPECT_EQ(again.Count(), 2u);
    EXPECT_TRUE(again.HasKey("a"));
    EXPECT_EQ(again.GetInt("b"), 1);
    // Setting the same value again still marks the table changed, which forces the second write
    // that is compared here.
    again.SetInt("b", 1);
    again.Flush();
    EXPECT_EQ(Read(Plain()), c.written);
  }
}

// A file far larger than the game ever writes is kept aside unread.
TEST_F(ParcelFileTest, HugeFileIsKeptAsideWithoutBeingRead) {
  // Each key is made from the current length, which grows with every round, so no two keys are
  // equal. The text is a well-formed table and its size is the only reason to refuse it.
  std::string huge;
  while (huge.size() <= ParcelFile::kMaxFileBytes)
    huge += "k" + std::to_string(huge.size()) + " : 1 : System.Int32 ; ";
  huge += "end : 1 : System.Int32";
  Store(Plain(), huge);
  ParcelFile f("p");
  EXPECT_EQ(f.Count(), 0u);
  EXPECT_FALSE(files.Exists(Plain()));
  // An equal size at the new name shows that the whole file was moved, not cut down to the limit.
  EXPECT_EQ(files.FileSize(Plain() + ".corrupt-1"), huge.size());
  EXPECT_NE(errors.find("larger than any parcel file"), std::string::npos) << errors;

  // Just under the limit is still read.
  std::string big;
  while (big.size() + 40 < ParcelFile::kMaxFileBytes)
    big += "k" + std::to_string(big.size()) + " : 1 : System.Int32 ; ";
  big += "end : 1 : System.Int32";
  Store(Plain(), big);
  ParcelFile g("p");
  EXPECT_EQ(g.GetInt("end"), 1);
}

// Too many fields only cost a warning, with the first three used as normal, whereas too few make
// the whole file malformed.
TEST_F(ParcelFileTest, ExtraFieldsAreWarnedAboutAndIgnored) {
  Store(Plain(), "k : 5 : System.Int32 : extra");
  ParcelFile f("p");
  EXPECT_EQ(f.GetInt("k"), 5);
  EXPECT_EQ(warnings, "Tallybook::Deserialize() parameterContent has 4 elements\n");
  EXPECT_TRUE(errors.empty()) << errors;
}

// Splitting gives four pieces here, of which three are empty: one before the first separator, one
// between the last two and one after the end. An empty piece is no entry with too few fields, so
// it raises no error.
TEST_F(ParcelFileTest, EmptyPiecesAreSkipped) {
  Store(Plain(), " ; k : 5 : System.Int32 ;  ; ");
  ParcelFile f("p");
  EXPECT_EQ(f.GetInt("k"), 5);
  EXPECT_EQ(f.Count(), 1u);
  EXPECT_TRUE(errors.empty()) << errors;
}

// The reader's split, written the plain way: entries at every " ; " found
// from the entry's start, then fields at every " : " inside the entry.
struct PlainSplit {
  // Returns the index of the blank before the mark, so a caller steps over a separator by adding
  // 3. The search starts at from + 1 because s[i - 1] may be the first character of the piece. A
  // blank used by one separator is not shared with the next: " ; ; " holds one separator, leaving
  // "; ".
  static size_t Find(std::string_view s, size_t from, char sep) {
    for (size_t i = from + 1; i + 1 < s.size(); ++i)
      if (s[i] == sep && s[i - 1] == ' ' && s[i + 1] == ' ') return i - 1;
    return std::string_view::npos;
  }
  struct Entry {
    std::string key, value, type;
  };
  // No value when the table is not one the reader takes.
  static std::optional<std::vector<Entry>> Read(std::string_view text) {
    const std::vector<std::string> seps{";", ":"};
    std::vector<Entry> out;
    // The bound is inclusive so that a text ending in a separator gives one last empty piece,
    // which is skipped. When no separator is left, stop is the text size and adding 3 ends the
    // loop.
    for (size_t pos = 0; pos <= text.size();) {
      size_t stop = Find(text, pos, ';');
      if (stop == std::string_view::npos) stop = text.size();
      const std::string_view piece = text.substr(pos, stop - pos);
      pos = stop + 3;
      if (piece.empty()) continue;
      std::vector<std::string_view> fields;
      for (size_t fpos = 0;;) {
        const size_t fstop = Find(piece, fpos, ':');
        fields.push_back(piece.substr(fpos, fstop == std::string_view::npos ? piece.npos : fstop - fpos));
        if (fstop == std::string_view::npos) break;
        fpos = fstop + 3;
      }
      // One short entry refuses the whole table, not just itself, since the reader is expected to
      // set the entire file aside.
      if (fields.size() < 3) return std::nullopt;
      Entry e{ParcelFile::DeEscapeNonSeperators(fields[0], seps),
              ParcelFile::DeEscapeNonSeperators(fields[1], seps),
              ParcelFile::DeEscapeNonSeperators(fields[2], seps)};
      // Keys are compared after unescaping, because two different spellings in the file can name
      // the same key.
      for (const Entry& other : out)
        if (other.key == e.key) return std::nullopt;
      // Int32 is the one type here whose value can be refused: the random tokens offer no other
      // parsed type, and a string takes anything. The end check refuses "7 7", and the error code
      // catches a value such as ten sevens in a row, which exceeds int32_t.
      if (e.type == "System.Int32") {  // blanks around allowed, as the reader does
        const char* blanks = " \t\n\v\f\r";
        const size_t first = e.value.find_first_not_of(blanks);
        const std::string digits = first == std::string::npos
                                       ? ""
                                       : e.value.substr(first, e.value.find_last_not_of(blanks) + 1 - first);
        int32_t v = 0;
        const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), v);
        if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
      }
      out.push_back(std::move(e));
    }
    return out;
  }
};

// Texts made of the marks the reader looks for, in every order: it splits
// them exactly as the plain way does, and refuses the same ones.
TEST_F(ParcelFileTest, SplitsEveryTextAsEntriesFirstThenFields) {
  const char* tokens[] = {" ; ",           " : ",          " ", ";", ":", "\\", "\\;", "a", "b",
                          "System.String", "System.Int32", "7"};
  // The fixed seed makes every run try the same 2000 texts, so a failure can be repeated; the
  // trace prints the text itself.
  std::mt19937 rng(13);
  int tables = 0;
  for (int round = 0; round < 2000; ++round) {
    std::string text;
    const int length = 1 + static_cast<int>(rng() % 14);
    for (int k = 0; k < length; ++k) text += tokens[rng() % std::size(tokens)];
    const auto expected = PlainSplit::Read(text);
    // The copy from an earlier round has to go first. It would otherwise push the next one to
    // .corrupt-2 and make the existence check below report a refusal for a text that was accepted.
    files.Delete(Plain() + ".corrupt-1");
    Store(Plain(), text);
    ParcelFile f("p");
    SCOPED_TRACE("text [" + text + "]");
    EXPECT_EQ(files.Exists(Plain() + ".corrupt-1"), !expected.has_value());
    if (!expected) {
      EXPECT_EQ(f.Count(), 0u);
      continue;
    }
    ++tables;
    ASSERT_EQ(f.Count(), expected->size());
    for (const PlainSplit::Entry& e : *expected) {
      EXPECT_TRUE(f.HasKey(e.key)) << e.key;
      if (e.type == "System.String") {
        EXPECT_EQ(f.GetString(e.key), e.value);
      } else if (e.type == "System.Int32") {
        // stoi cannot throw here: PlainSplit has already refused values that are not whole numbers
        // in the int32_t range.
        EXPECT_EQ(f.GetInt(e.key), std::stoi(e.value)) << e.key;
      }
    }
  }
  EXPECT_GT(tables, 100);  // the mix makes readable tables too, not only refusals
}

// Short decimals are read on a quick path: every one gives the bits the
// general parser gives, halfway and near-halfway cases included.
TEST_F(ParcelFileTest, ShortDecimalsReadAsTheGeneralParserReadsThem) {
  std::mt19937 rng(7);
  std::string table;
  std::vector<std::string> texts;
  // Up to seven random digits, a third of the numbers with zero to two extra leading zeros, get a
  // point at any place. From 1234567, place 0 gives 0.1234567, place 3 gives 123.4567 and place 7
  // gives 1234567 with no point at all.
  for (int k = 0; k < 4000; ++k) {
    std::string digits = std::to_string(rng() % 10000000);
    if (k % 3 == 0) digits = std::string(rng() % 3, '0') + digits;
    const size_t point = rng() % (digits.size() + 1);
    std::string text = (rng() % 2 ? "-" : "") + digits.substr(0, point);
    if (point < digits.size()) text += (point == 0 ? "0." : ".") + digits.substr(point);
    texts.push_back(text);
    table += (k ? " ; f" : "f") + std::to_string(k) + " : " + text + " : System.Single";
  }
  for (const char* text :
       {"16777217", "0.1", "-0", "-0.0", "9999999", "0.0000001", "1.000000", "8388609.5"}) {
    // The size is read before the push, so the number in each key stays equal to the index of its
    // text, which the loop below relies on.
    table += " ; f" + std::to_string(texts.size()) + " : " + text + " : System.Single";
    texts.push_back(text);
  }
  Store(Plain(), table);
  ParcelFile f("p");
  ASSERT_EQ(f.Count(), texts.size()) << errors;
  for (size_t k = 0; k < texts.size(); ++k) {
    const std::optional<float> general = ParcelFile::ParseFloat(texts[k]);
    ASSERT_TRUE(general) << texts[k];
    // Bits are compared because == would accept 0 for -0.
    EXPECT_EQ(std::bit_cast<uint32_t>(f.GetFloat("f" + std::to_string(k))), std::bit_cast<uint32_t>(*general))
        << texts[k];
  }
}

// A mismatch throws with or without a default, and nothing is converted: an Int32 is not widened
// for GetLong, and the string "5" is not parsed for GetInt. GetString is the exception and gives
// any supported type in its written form, without using its default.
TEST_F(ParcelFileTest, TypedGettersRefuseOtherTypesAndChangeNothing) {
  Store(Plain(),
        "i : 5 : System.Int32 ; f : 1.5 : System.Single ; b : True : System.Boolean ; "
        "l : 7 : System.Int64 ; s : 5 : System.String");
  ParcelFile f("p");
  EXPECT_THROW(f.GetInt("f"), ParcelFileTypeMismatch);
  EXPECT_THROW(f.GetInt("f", 3), ParcelFileTypeMismatch);
  EXPECT_THROW(f.GetInt("l"), ParcelFileTypeMismatch);
  EXPECT_THROW(f.GetInt("s"), ParcelFileTypeMismatch);
  EXPECT_THROW(f.GetLong("i", 0), ParcelFileTypeMismatch);
  EXPECT_THROW(f.GetFloat("i"), ParcelFileTypeMismatch);
  EXPECT_THROW(f.GetBool("i", false), ParcelFileTypeMismatch);
  try {
    f.GetFloat("b", 1.0f);
    ADD_FAILURE() << "no mismatch";
  } catch (const ParcelFileTypeMismatch& e) {
    EXPECT_EQ(e.key, "b");
    EXPECT_EQ(e.storedType, "System.Boolean");
    EXPECT_EQ(e.askedType, "System.Single");
  }
  EXPECT_FALSE(f.HashTableChanged());
  EXPECT_EQ(f.GetString("f"), "1.5");
  EXPECT_EQ(f.GetString("l", "x"), "7");
  EXPECT_FALSE(f.HashTableChanged());
}

// The two getter forms differ in effect. Without a default a missing key gives zero, false or no
// string and stays missing; with one, the default is inserted under the type asked for, marks the
// table changed and is written by the next Flush.
TEST_F(ParcelFileTest, DefaultsFillGapsAndMarkTheTableChanged) {
  {
    ParcelFile f("p");
    EXPECT_EQ(f.GetInt("a"), 0);
    EXPECT_EQ(f.GetLong("a"), 0);
    EXPECT_EQ(f.GetFloat("a"), 0.0f);
    EXPECT_FALSE(f.GetBool("a"));
    EXPECT_EQ(f.GetString("a"), std::nullopt);
    EXPECT_FALSE(f.HasKey("a"));
    EXPECT_FALSE(f.HashTableChanged());
    f.Flush();
    EXPECT_FALSE(files.Exists(Plain()));  // nothing to write, nothing created

    EXPECT_EQ(f.GetInt("i", -10), -10);
    EXPECT_TRUE(f.HashTableChanged());
    EXPECT_EQ(f.GetLong("l", 4), 4);
    EXPECT_EQ(f.GetFloat("f", 100.0f), 100.0f);
    EXPECT_FALSE(f.GetBool("b", false));
    EXPECT_EQ(f.GetString("s", "d"), "d");
    EXPECT_EQ(f.GetInt("i", 99), -10);  // now present
    f.Flush();
  }
  EXPECT_EQ(Read(Plain()),
            "i : -10 : System.Int32 ; l : 4 : System.Int64 ; f : 100 : System.Single ; "
            "b : False : System.Boolean ; s : d : System.String");
}

TEST_F(ParcelFileTest, SettingAnotherTypeReplacesTheTypeName) {
  ParcelFile f("p");
  // The type belongs to the entry, not to the key, so a later setter may change it and only the
  // getters are strict.
  f.SetInt("k", 5);
  f.SetFloat("k", 5.0f);
  f.Flush();
  EXPECT_EQ(Read(Plain()), "k : 5 : System.Single");
  EXPECT_THROW(f.GetInt("k"), ParcelFileTypeMismatch);
}

TEST_F(ParcelFileTest, ChangedFlagIsNeverClearedAndDeletionsAloneWriteNothing) {
  Store(Plain(), "a : 1 : System.Int32 ; b : 2 : System.Int32");
  {
    ParcelFile f("p");
    // Deleting alters the table in memory but does not set the changed flag, so this Flush leaves
    // the file alone. The later SetInt sets the flag, and only then does the removal of "a" reach
    // the disk.
    f.DeleteKey("a");
    f.DeleteKey("missing");
    f.Flush();
    EXPECT_EQ(Read(Plain()), "a : 1 : System.Int32 ; b : 2 : System.Int32");
    f.SetInt("c", 3);  // same value as nothing before: still a change
    f.Flush();
    EXPECT_EQ(Read(Plain()), "b : 2 : System.Int32 ; c : 3 : System.Int32");
    // Overwriting the file behind the table's back makes the next Flush visible: had the flag been
    // cleared by the earlier write, "other" would remain.
    Store(Plain(), "other");
    f.Flush();  // flag still set: written again
    EXPECT_EQ(Read(Plain()), "b : 2 : System.Int32 ; c : 3 : System.Int32");
    EXPECT_TRUE(f.HasKey("b"));
    f.DeleteAll();
    EXPECT_FALSE(f.HasKey("b"));
    f.Flush();
    // An emptied table is written as an empty file and not deleted, and such a file loads as zero
    // entries without an error.
    EXPECT_EQ(Read(Plain()), "");
  }
  ParcelFile g("p");
  EXPECT_EQ(g.Count(), 0u);
  EXPECT_TRUE(errors.empty()) << errors;
}

TEST_F(ParcelFileTest, SetterOfAnEqualValueStillMarksChanged) {
  Store(Plain(), "a : 1 : System.Int32");
  ParcelFile f("p");
  f.SetInt("a", 1);
  EXPECT_TRUE(f.HashTableChanged());
}

TEST_F(ParcelFileTest, EncipheredRoundTripUsesTheAdvancedFile) {
  {
    ParcelFile f("p");
    f.SetInt("k", 5);
    f.SetString("s", "a:b");
    f.EnableEncryption(true);
    f.Flush();
    // This reports what the load found, not the current mode, so it stays false after an
    // enciphered write.
    EXPECT_FALSE(f.WasReadTallybookFileEncrypted());
  }
  EXPECT_FALSE(files.Exists(Plain()));
  const std::string stored = Read(Secure());
  EXPECT_EQ(Cipher(UNDERDIG_PARCEL_KEY).DecryptFromBase64(stored),
            "k : 5 : System.Int32 ; s : a\\:b : System.String");
  {
    // The mode is not taken over from the file: this table was read from enciphered text but still
    // writes plain text, because EnableEncryption was not called on it.
    ParcelFile g("p");
    EXPECT_TRUE(g.WasReadTallybookFileEncrypted());
    EXPECT_EQ(g.GetInt("k"), 5);
    EXPECT_EQ(g.GetString("s"), "a:b");
    g.SetInt("k", 6);
    g.Flush();  // plain mode: the enciphered file goes
  }
  EXPECT_FALSE(files.Exists(Secure()));
  EXPECT_EQ(Read(Plain()), "k : 6 : System.Int32 ; s : a\\:b : System.String");
  EXPECT_FALSE(ParcelFile("p").WasReadTallybookFileEncrypted());
}

TEST_F(ParcelFileTest, EncipheredFileWinsOverThePlainOne) {
  Store(Plain(), "k : 1 : System.Int32");
  // The byte order mark and line end are inside the enciphered text, so they have to be stripped
  // after deciphering just as for a plain file.
  Store(Secure(), Cipher(UNDERDIG_PARCEL_KEY).EncryptToBase64("\xEF\xBB\xBFk : 2 : System.Int32\r\n"));
  ParcelFile f("p");
  EXPECT_TRUE(f.WasReadTallybookFileEncrypted());
  EXPECT_EQ(f.GetInt("k"), 2);
  f.SetInt("k", 3);
  f.Flush();
  // The enciphered file must go after a plain write. As it is preferred on loading, leaving it
  // would bring back the old value 2 instead of 3.
  EXPECT_FALSE(files.Exists(Secure()));
  EXPECT_EQ(Read(Plain()), "k : 3 : System.Int32");
}

TEST_F(ParcelFileTest, SwitchingModesRemovesTheFileThisTableWroteBefore) {
  ParcelFile f("p");
  f.SetInt("k", 1);
  f.Flush();
  f.Flush();
  // A delete is issued only when the other file is known to exist, either seen by the load or
  // written by this table, so repeated plain writes cost no extra file operation.
  EXPECT_EQ(files.deletes, 0);  // the load saw no enciphered file to remove
  f.EnableEncryption(true);
  f.Flush();
  EXPECT_FALSE(files.Exists(Plain()));
  f.EnableEncryption(false);
  f.Flush();
  EXPECT_FALSE(files.Exists(Secure()));
  EXPECT_EQ(Read(Plain()), "k : 1 : System.Int32");
}

// The empty text is stored as it is, with no padding block, and an empty file under the enciphered
// name is accepted as a readable table.
TEST_F(ParcelFileTest, EmptyEncipheredTableIsAnEmptyFile) {
  {
    ParcelFile f("p");
    f.SetInt("k", 1);
    f.DeleteAll();
    f.EnableEncryption(true);
    f.Flush();
  }
  EXPECT_EQ(Read(Secure()), "");
  ParcelFile g("p");
  EXPECT_TRUE(g.WasReadTallybookFileEncrypted());
  EXPECT_EQ(g.Count(), 0u);
  EXPECT_TRUE(errors.empty()) << errors;
}

TEST_F(ParcelFileTest, MalformedFileIsKeptAsideAndTheTableStartsEmpty) {
  const Cipher cipher(UNDERDIG_PARCEL_KEY);
  // The two range cases are each one past the largest value: 2147483647 for Int32 and
  // 9223372036854775807 for Int64.
  const struct {
    const char* what;
    bool enciphered;
    std::string text;
  } cases[] = {
      {"two fields", false, "a : 1 : System.Int32 ; k : 5"},
      {"one field", false, "k"},
      {"bad int", false, "k : five : System.Int32"},
      {"int out of range", false, "k : 2147483648 : System.Int32"},
      {"long out of range", false, "k : 9223372036854775808 : System.Int64"},
      {"bad float", false, "k : 1.5.2 : System.Single"},
      {"bad bool", false, "k : yes : System.Boolean"},
      {"duplicate key", false, "k : 1 : System.Int32 ; k : 2 : System.Int32"},
      {"not Base64", true, "k : 1 : System.Int32"},
      {"not whole blocks", true, "YWJjZGU="},
      {"bad padding", true, "jEfVHDym26s="},
      {"deciphers to a malformed table", true, cipher.EncryptToBase64("k : x : System.Int32")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    errors.clear();
    const std::string path = c.enciphered ? Secure() : Plain();
    Store(path, c.text);
    {
      ParcelFile f("p");
      EXPECT_EQ(f.Count(), 0u);
      EXPECT_FALSE(f.HashTableChanged());
      // A refused enciphered file does not count as read, so the table then behaves as if there
      // had been no file.
      EXPECT_FALSE(f.WasReadTallybookFileEncrypted());
      EXPECT_NE(errors.find(path), std::string::npos) << errors;
      EXPECT_FALSE(files.Exists(path));
      EXPECT_EQ(Read(path + ".corrupt-1"), c.text);
      // What the game writes next never touches the kept copy.
      f.SetInt("fresh", 1);
      f.Flush();
    }
    EXPECT_EQ(Read(path + ".corrupt-1"), c.text);
    EXPECT_EQ(Read(Plain()), "fresh : 1 : System.Int32");
    // The kept copy ends in .corrupt-1, so a listing by the .txt ending leaves it out and it
    // cannot be taken for a live parcel file.
    EXPECT_TRUE(files.ListFileNames("", ".txt") == std::vector<std::string>{"p.txt"});
    // Both files are removed so the next case again gets the number 1 and starts without a plain
    // file.
    ASSERT_TRUE(files.Delete(path + ".corrupt-1"));
    ASSERT_TRUE(files.Delete(Plain()));
  }
}

// Constructing a table is enough to set the file aside; no Flush is involved. The second copy
// takes the next free number, so the first one keeps its text.
TEST_F(ParcelFileTest, KeptCopiesNeverReplaceEachOther) {
  Store(Plain(), "first");
  ParcelFile a("p");
  Store(Plain(), "second");
  ParcelFile b("p");
  EXPECT_EQ(Read(Plain() + ".corrupt-1"), "first");
  EXPECT_EQ(Read(Plain() + ".corrupt-2"), "second");
}

// The enciphered file is tried first and set aside when it cannot be read; only then is the plain
// one loaded, and it stays in place.
TEST_F(ParcelFileTest, UnreadableEncipheredFileFallsBackToThePlainOne) {
  Store(Plain(), "k : 1 : System.Int32");
  Store(Secure(), "!!!");
  ParcelFile f("p");
  EXPECT_EQ(f.GetInt("k"), 1);
  EXPECT_FALSE(f.WasReadTallybookFileEncrypted());
  EXPECT_EQ(Read(Secure() + ".corrupt-1"), "!!!");
}

TEST_F(ParcelFileTest, BrokenFileThatCannotBeMovedIsNeverOverwritten) {
  Store(Plain(), "k : 5");
  files.failMoves = true;
  ParcelFile f("p");
  EXPECT_NE(errors.find(Plain()), std::string::npos);
  // The setter marks the table changed, so an ordinary Flush would write here. It must hold back,
  // because the broken file could not be moved and is the only copy of its data.
  f.SetInt("k", 1);
  f.Flush();
  EXPECT_EQ(Read(Plain()), "k : 5");
}

TEST_F(ParcelFileTest, FailedFlushKeepsTheOldFilesAndTriesAgainLater) {
  Store(Plain(), "k : 1 : System.Int32");
  // An empty enciphered file is valid and preferred, so the table starts empty. It also gives
  // Flush a second file to remove, which must happen only after the new text is safely written.
  Store(Secure(), "");
  ParcelFile f("p");
  f.SetInt("k", 2);
  files.failWrites = true;
  f.Flush();
  EXPECT_EQ(warnings, "Tallybook::Flush() opening file for writing failed: " + Plain() + "\n");
  EXPECT_EQ(Read(Plain()), "k : 1 : System.Int32");  // not emptied
  EXPECT_TRUE(files.Exists(Secure()));               // nothing deleted

  warnings.clear();
  f.EnableEncryption(true);
  f.Flush();  // the warning names the plain path in both modes
  EXPECT_EQ(warnings, "Tallybook::Flush() opening file for writing failed: " + Plain() + "\n");
  EXPECT_EQ(Read(Plain()), "k : 1 : System.Int32");

  // The failed attempts leave the changed flag set, so the same table can simply be flushed again,
  // and the enciphered file is removed now that the write succeeds.
  files.failWrites = false;
  f.EnableEncryption(false);
  f.Flush();
  EXPECT_EQ(Read(Plain()), "k : 2 : System.Int32");
  EXPECT_FALSE(files.Exists(Secure()));
}

// A disk that fills up in the middle of a write must leave the stored file whole.
TEST_F(ParcelFileTest, WriteCutShortLeavesTheStoredFileWhole) {
  Store(Plain(), "k : 1 : System.Int32");
  ParcelFile f("p");
  for (int i = 0; i < 100; ++i) f.SetInt("key" + std::to_string(i), i);
  rlimit old{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
  rlimit small = old;
  // Only the soft limit is lowered; the hard limit stays, so the process may raise the soft one
  // again. The hundred keys need far more than 64 bytes.
  small.rlim_cur = 64;  // files stop growing here: the write fails part way
  // Passing the size limit raises SIGXFSZ, whose default action ends the process. Ignored, it
  // turns into an ordinary write error that Flush can report. The limit is restored before the
  // signal action, so the two are not both in force.
  const auto oldSignal = std::signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  f.Flush();
  setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, oldSignal);
  EXPECT_EQ(Read(Plain()), "k : 1 : System.Int32");
  EXPECT_EQ(warnings, "Tallybook::Flush() opening file for writing failed: " + Plain() + "\n");
  EXPECT_EQ(files.ListFileNames("", ""), std::vector<std::string>{"p.txt"});  // no piece left behind
  f.Flush();                                                                  // room again: written whole
  EXPECT_EQ(ParcelFile("p").Count(), 101u);
}

TEST_F(ParcelFileTest, DeletingKeepsTheOtherKeysReachable) {
  ParcelFile f("p");
  for (int i = 0; i < 100; ++i) f.SetInt(std::to_string(i), i);
  // Every other entry is removed, leaving the 50 odd keys, so lookups have to cope with gaps all
  // through the table.
  for (int i = 0; i < 100; i += 2) f.DeleteKey(std::to_string(i));
  EXPECT_EQ(f.Count(), 50u);
  for (int i = 0; i < 100; ++i) {
    EXPECT_EQ(f.HasKey(std::to_string(i)), i % 2 == 1) << i;
    if (i % 2) {
      EXPECT_EQ(f.GetInt(std::to_string(i)), i);
    }
  }
  f.SetInt("0", 7);
  const std::string text = f.Serialize();
  // A key set again after its deletion goes to the end, not back to its old place. The expected
  // tail is 23 characters: 3 for the separator, 8 for "0 : 7 : " and 12 for the type name.
  EXPECT_EQ(text.substr(text.size() - 23), " ; 0 : 7 : System.Int32");
}

}  // namespace
}  // namespace underdig
