#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace underdig {

// A program's command line: options "--name" alone or "--name VALUE", each
// told once with what it sets and a line of help, read in any order. Both
// programs read theirs through it, so they refuse and explain alike.
class OptionParser {
 public:
  // Reads value into its place; false when it is not one.
  using Reader = std::function<bool(const std::string& value)>;

  explicit OptionParser(std::string program);

  // "--name" sets on.
  OptionParser& Flag(std::string name, bool& on, std::string help);
  // "--name VALUE": a text that must not be empty.
  OptionParser& Text(std::string name, std::string metavar, std::string& text, std::string help);
  // "--name VALUE" read by read; needs words what it must be ("a whole
  // number above 0") for the refusal.
  OptionParser& Value(std::string name, std::string metavar, Reader read, std::string needs,
                      std::string help);
  // A further line of help below the options told so far.
  OptionParser& Note(std::string line);

  // Readers of whole numbers above 0 and of numbers above 0.
  static Reader WholeAbove0(long long& out);
  static Reader WholeAbove0(int& out);
  static Reader Whole(std::uint64_t& out);
  static Reader Above0(double& out);

  // Reads args (without the program's name); false, with error a line for
  // the player, at an unknown option, a missing value or one that is not
  // what it must be. "--help" and "-h" set help.
  bool Parse(const std::vector<std::string>& args, bool& help, std::string& error) const;
  std::string Usage() const;

 private:
  struct Option {
    std::string name, metavar, needs, help;
    Reader read;         ///< null: a flag
    bool* on = nullptr;  ///< a flag's place
  };
  std::string program_;
  std::vector<Option> options_;
  std::vector<std::pair<size_t, std::string>> notes_;  ///< after how many options, the line
};

}  // namespace underdig
