#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace underdig {

class HeadlessHost;
class Roby;
class US;

// A player without hands: it reads the game through what the screen shows
// (the managers the heads-up display reads) and presses the buttons, keys
// and screen points a player would, on the headless host. It digs towards
// minerals, comes back when the hold is full or the fuel runs low, sells,
// refuels, upgrades, buys and sets off bombs, lays tubes, keeps favourites,
// teleports, saves, quits and reloads, and now and then gets crushed or runs
// dry. Its choices come from its own seed; the game's Random is the
// caller's. After every frame it checks what must always hold and keeps the
// first thing that did not.
class Bot {
 public:
  struct Counts {
    std::int64_t frames = 0;
    int games = 0;  ///< times the game scene was entered
    int digs = 0;   ///< cells the robot opened
    int sales = 0, refuels = 0, upgrades = 0, bombsBought = 0, bombsSet = 0;
    int tubes = 0, favourites = 0, teleports = 0, saves = 0, reloads = 0, rescues = 0;
    int failedSaves = 0;   ///< saves the game said did not land
    int savesChecked = 0;  ///< saves whose reload gave the saved state back
    std::string Text() const;
  };

  // tour: a short run that is to show everything (a recording for the
  // tests): saves and reloads, upgrades and bombs come sooner.
  Bot(HeadlessHost& host, std::uint64_t seed, bool tour = false);
  ~Bot();
  Bot(const Bot&) = delete;
  Bot& operator=(const Bot&) = delete;

  // Plays by the keyboard alone: buttons of the panels are reached by moving
  // the focus with the arrow keys and pressed with Enter, the game screen's
  // by their action keys, a map cell by Enter on the middle of the map.
  void SetFocusOnly(bool focusOnly) { focusOnly_ = focusOnly; }
  // Plays for seconds of game time, or until a broken invariant; false then.
  bool Play(double seconds);
  // Every save is written down in path, each line flushed to disk:
  // "begin" before the bot confirms it, "saving <record>" once the save is decided (its journal is about to
  // be written; StateHash::RecordOfSave), then "saved <record>" when it landed or "failed <why>" when the
  // game said it did not.
  void SetSaveLog(std::string path) { saveLog_ = std::move(path); }
  // The saves a start after such a log may read back: the last one that
  // landed, then any decided after it (a kill or a failure cut short, which
  // the journal finishes or drops). Empty when no save landed yet.
  static std::vector<std::string> AcceptedSaves(const std::string& logText);
  // The next game loaded must read back as exactly one of these records (a
  // run that starts from where a killed one left off).
  void ExpectSaves(std::vector<std::string> records) {
    expectedRecords_ = std::move(records);
    checkSaveOnLoad_ = !expectedRecords_.empty();
  }
  // Told when the bot confirms a save (numbered from 1 in this run), and
  // after the click that made it.
  std::function<void(int)> beforeSave, afterSave;
  // The process kills itself (SIGKILL) after this many frames; 0: never.
  std::int64_t killAtFrame = 0;
  // The record ExpectSaves found the game to hold; empty until then.
  const std::string& MatchedSave() const { return matched_; }
  // The check ExpectSaves asked for has been made.
  bool SaveChecked() const { return counts_.savesChecked > 0; }
  // The first broken invariant, with the game time it was found.
  const std::string& Problem() const { return problem_; }
  const Counts& Stats() const { return counts_; }

 private:
  enum class Plan { None, Sell, Refuel, Upgrade, Save, Restart, Base, Bank, Dig };

  void Decide();
  void InWelcome();
  void InMine();
  void OnSurface();
  void Underground();
  void InMap();
  void InMenu();
  void AfterFrame();
  // No record goes down; the deepest row is the deepest the robot has been.
  void CheckRecords(const US& us, const Roby& roby);
  void Check(bool ok, const std::string& what);
  void DriveTo(float x);
  bool Usable(const std::string& name) const;
  bool Press(const std::string& name);
  bool PressByKeys(const std::string& name);
  int Roll(int n) { return static_cast<int>(rng_() % static_cast<std::uint64_t>(n)); }
  bool Chance(double p) { return std::uniform_real_distribution<double>(0, 1)(rng_) < p; }
  void Wait(int frames);
  void LogSave(const std::string& line);
  void WaitUntilUsable(const std::string& name);
  // The direction to hold from the robot's cell.
  std::pair<int, int> NextStep(bool stuck);
  bool Tracing() const;
  void TraceFrame() const;

  HeadlessHost& host_;
  std::mt19937_64 rng_;
  bool tour_ = false;
  bool focusOnly_ = false;
  Counts counts_;
  std::string problem_;
  std::string saveLog_;
  std::vector<std::string> expectedRecords_;
  std::string decided_;  ///< record of the save being made, once decided
  std::string matched_;
  int saveNo_ = 0;
  double time_ = 0;  ///< game seconds played
  Plan plan_ = Plan::None;
  Plan intent_ = Plan::None;               ///< what the building just opened was for
  float digX_ = 0;                         ///< column the next expedition goes down
  int depthLimit_ = 30;                    ///< rows it goes down before it turns sideways
  bool greedy_ = false;                    ///< this expedition ignores the fuel gauge
  int returnAt_ = 10;                      ///< minerals held that send it home
  double tripSeconds_ = 120, setOff_ = 0;  ///< how long it stays down, and since when
  bool returning_ = false;
  int dirX_ = 0, dirY_ = 0;  ///< direction held underground
  int lastX_ = 0, lastY_ = 1;
  int decidedX_ = 0, decidedY_ = 1;  ///< cell of the last choice of direction
  double sameCellSince_ = 0;
  double pausedNoButtonSince_ = -1;
  double lastProgress_ = 0;
  std::int64_t lastProgressFrame_ = 0;
  std::uint64_t lastProgressHash_ = 0;
  std::optional<std::uint64_t> savedHash_;  ///< the save to find again after the reload
  bool checkSaveOnLoad_ = false;
  std::uint64_t lastSave_ = 0;
  double savedPlayed_ = 0;  ///< the time played the save kept
  bool wasInMine_ = false;
  int mineFrames_ = 0;  ///< frames since the game scene was entered
  int slot_ = 0;
  bool inMapTask_ = false;
  int mapSteps_ = 0;
  int lastDug_ = 0;
  bool lastRescue_ = false;
  std::vector<std::pair<std::string, double>> lastRecords_;  ///< the records after the last frame
  std::int32_t lastAchievements_ = 0;
  int deepestSeen_ = 0;  ///< rows below the surface the robot's cell has reached this game
};

}  // namespace underdig
