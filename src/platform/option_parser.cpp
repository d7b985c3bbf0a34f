/*
 * Turns command-line words into values in variables the caller owns. Registration calls append to
 * options_ and return the parser, so they chain; Parse then looks each argument up in that list
 * and either sets a flag or hands the following argument to the option's reader. The variables are
 * kept by pointer or reference, so they must still exist when Parse runs. Usage walks the same
 * list and slots the notes in between.
 */
#include "platform/option_parser.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace underdig {

namespace {

template <typename T>
bool WholeNumber(const std::string& s, T& out) {
  // from_chars skips no leading space and reports a number too large for T as an error. The end
  // check refuses leftovers: "12x" stops at the x and fails.
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && end == s.data() + s.size();
}

// Help lines start in this column, after "  --name VALUE".
constexpr size_t kHelpColumn = 19;

}  // namespace

OptionParser::OptionParser(std::string program) : program_(std::move(program)) {}

OptionParser& OptionParser::Flag(std::string name, bool& on, std::string help) {
  Option o;
  o.name = std::move(name);
  o.help = std::move(help);
  o.on = &on;
  options_.push_back(std::move(o));
  return *this;
}

OptionParser& OptionParser::Text(std::string name, std::string metavar, std::string& text, std::string help) {
  return Value(
      std::move(name), std::move(metavar),
      [&text](const std::string& v) {
        text = v;
        return true;
      },
      "a value", std::move(help));
}

OptionParser& OptionParser::Value(std::string name, std::string metavar, Reader read, std::string needs,
                                  std::string help) {
  Option o;
  o.name = std::move(name);
  o.metavar = std::move(metavar);
  o.needs = std::move(needs);
  o.help = std::move(help);
  o.read = std::move(read);
  options_.push_back(std::move(o));
  return *this;
}

OptionParser& OptionParser::Note(std::string line) {
  // The count of options so far fixes the note's place: one added after two options is stored with
  // 2 and printed below the second.
  notes_.emplace_back(options_.size(), std::move(line));
  return *this;
}

OptionParser::Reader OptionParser::WholeAbove0(long long& out) {
  return [&out](const std::string& v) {
    long long n = 0;
    if (!WholeNumber(v, n) || n <= 0) return false;
    out = n;
    return true;
  };
}

OptionParser::Reader OptionParser::WholeAbove0(int& out) {
  return [&out](const std::string& v) {
    int n = 0;
    if (!WholeNumber(v, n) || n <= 0) return false;
    out = n;
    return true;
  };
}

OptionParser::Reader OptionParser::Whole(std::uint64_t& out) {
  return [&out](const std::string& v) { return WholeNumber(v, out); };
}

OptionParser::Reader OptionParser::Above0(double& out) {
  return [&out](const std::string& v) {
    char* end = nullptr;
    const double d = std::strtod(v.c_str(), &end);
    // !(d > 0) also refuses a NaN, which d <= 0 would let through; isfinite refuses "inf" and
    // overflowing input such as "1e999".
    if (v.empty() || !end || *end || !(d > 0) || !std::isfinite(d)) return false;
    out = d;
    return true;
  };
}

bool OptionParser::Parse(const std::vector<std::string>& args, bool& help, std::string& error) const {
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--help" || a == "-h") {
      help = true;
      continue;
    }
    const Option* option = nullptr;
    for (const Option& o : options_)
      if (o.name == a) option = &o;
    if (!option) {
      error = "unknown argument " + a;
      return false;
    }
    if (option->on) {
      *option->on = true;
      continue;
    }
    // The next argument is taken as the value even when it starts with dashes, so "--help" in that
    // place goes to the reader and does not ask for help.
    if (i + 1 >= args.size() || args[i + 1].empty()) {
      error = a + " needs a value";
      return false;
    }
    const std::string& value = args[++i];
    if (!option->read(value)) {
      error = a + " needs " + option->needs + ", not " + value;
      return false;
    }
  }
  return true;
}

std::string OptionParser::Usage() const {
  std::string out = "usage: " + program_ + " [options]\n";
  size_t note = 0;
  auto notesUpTo = [&](size_t count) {
    for (; note < notes_.size() && notes_[note].first <= count; ++note)
      out += std::string(kHelpColumn, ' ') + notes_[note].second + "\n";
  };
  for (size_t i = 0; i < options_.size(); ++i) {
    notesUpTo(i);
    const Option& o = options_[i];
    std::string left = "  " + o.name + (o.metavar.empty() ? "" : " " + o.metavar);
    // "  --seed N" has 10 characters and gets 9 spaces; a left part of 19 or more gets two, so the
    // help never touches it.
    left += left.size() < kHelpColumn ? std::string(kHelpColumn - left.size(), ' ') : std::string("  ");
    out += left + o.help + "\n";
  }
  notesUpTo(options_.size());
  out += std::string("  --help") + std::string(kHelpColumn - 8, ' ') + "show this text\n";
  return out;
}

}  // namespace underdig
