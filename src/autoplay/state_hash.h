#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace underdig {

class SaveTransaction;

// One number for everything a run of the game decides: the profile, the
// hold, the robot's state and position, every live cell and every parcel
// file stored in the data directory. Two runs that played alike give the
// same hash; the parts tell which side of the game parted ways first.
// Reads the managers of the loaded scene (those present) and Services::Files().
struct StateHash {
  std::uint64_t profile = 0;  ///< US values
  std::uint64_t cargo = 0;    ///< the robot's hold
  std::uint64_t robot = 0;    ///< state, cell and position of the robot
  std::uint64_t cells = 0;    ///< every record of every live parcel
  std::uint64_t files = 0;    ///< name and content of every stored parcel file

  static StateHash Of();
  // What a save keeps and a reload reads back: the profile with its
  // records (the time played aside), the hold and the game files of the
  // parcels (temporary files and the live window depend on where the robot
  // stands).
  static std::uint64_t OfSave();
  // Its three parts, for a report of which one differs.
  static std::string SaveParts();
  // The save as one line of text: the profile and hold, and every game
  // file by name and hash. Play after a save adds game files (a block seen
  // for the first time is written at once) but changes none that the save
  // wrote, so a later start must still find each of them.
  static std::string SaveRecord();
  // The record the save being committed will leave (SaveTransaction::onDecided).
  static std::string RecordOfSave(const SaveTransaction& save);
  // Empty when the game now holds the save of record; else what differs.
  // Every game file counts: one the record names must hold what it held,
  // and one it does not name may only be terrain generated since (a block
  // that no save has written: it has no "IsExists" entry).
  static std::string DiffersFrom(const std::string& record);
  // Seconds the loaded game has been played. A save keeps them, but the
  // frames that pass before a reload can be looked at add to them, so a
  // save and its reload compare them apart from the rest (OfSave leaves
  // them out) and allow for that.
  static double PlayedSeconds();
  static constexpr double kPlayedSlack = 2.0;  ///< seconds a reload may have played past its save
  // The profile, hold, robot and live cells without the files: cheap enough
  // to take every second.
  static std::uint64_t OfPlay();
  // The parts folded into one.
  std::uint64_t Whole() const;
  // "0123456789abcdef" of Whole().
  std::string Text() const;
  // The parts in their order, and their names for the player ("hold" is the cargo).
  static constexpr std::size_t kPartCount = 5;
  std::vector<std::uint64_t> PartList() const { return {profile, cargo, robot, cells, files}; }
  // Whole() and then the parts: what a recording keeps.
  std::vector<std::uint64_t> WholeAndParts() const { return {Whole(), profile, cargo, robot, cells, files}; }
  static const char* PartName(std::size_t i);
  static std::string Hex(std::uint64_t v);
  // "profile=... cargo=... robot=... cells=... files=...", for a report of
  // where two runs differ.
  std::string Parts() const;
  bool operator==(const StateHash&) const = default;
};

// FNV-1a, 64 bits: small, stable across builds and machines.
class Fnv64 {
 public:
  void Bytes(const void* data, std::size_t size);
  void Text(std::string_view s);
  void Int(std::int64_t v);
  void Float(float v);  ///< by its bits, so -0 and 0 differ and nothing is rounded
  std::uint64_t Value() const { return h_; }

 private:
  std::uint64_t h_ = 0xcbf29ce484222325ULL;
};

}  // namespace underdig
