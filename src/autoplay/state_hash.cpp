/*
 * Boils the live game down to 64-bit numbers so that two runs, or a save and its reload, can be
 * compared. Small helpers each hash one part: profile, cargo, robot, cells and files. StateHash
 * combines them in different sets: all of them for replays, all but the files for play, and the
 * lasting ones for saves. Save records are text lines that SaveRecord and RecordOfSave write alike
 * and DiffersFrom reads back. Everything is read from the singletons and Services::files at the
 * moment of the call.
 */
#include "autoplay/state_hash.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <sstream>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/engine/scene_object.h"
#include "platform/file_system.h"
#include "platform/save_transaction.h"
#include "platform/services.h"
#include "robot/roby.h"
#include "world/cargo.h"
#include "world/parcel.h"
#include "world/parcel_file.h"
#include "world/parcel_file_name.h"
#include "world/parcel_mngr.h"
#include "world/us.h"

namespace underdig {

// FNV-1a: xor first, then multiply, so the order of the bytes counts. Feeding data in several
// calls gives the same value as feeding it in one.
void Fnv64::Bytes(const void* data, std::size_t size) {
  const auto* p = static_cast<const unsigned char*>(data);
  for (std::size_t i = 0; i < size; ++i) {
    h_ ^= p[i];
    h_ *= 0x100000001b3ULL;
  }
}

// The length goes in first so that neighbouring texts cannot run together: "ab" then "c" hashes
// differently from "a" then "bc".
void Fnv64::Text(std::string_view s) {
  Int(static_cast<std::int64_t>(s.size()));
  Bytes(s.data(), s.size());
}

// Lowest byte first whatever the machine's byte order, so 258 goes in as 2, 1 and six zeros.
void Fnv64::Int(std::int64_t v) {
  unsigned char b[8];
  for (int i = 0; i < 8; ++i) b[i] = static_cast<unsigned char>(static_cast<std::uint64_t>(v) >> (8 * i));
  Bytes(b, sizeof b);
}

// Hashes the exact bits without rounding, so the smallest drift shows, and 0.0 and -0.0 count as
// different.
void Fnv64::Float(float v) {
  std::uint32_t bits = 0;
  std::memcpy(&bits, &v, sizeof bits);
  Int(bits);
}

namespace {

// Matched against the names Records::ForEach hands out; a field renamed there but not here would
// bring the running clock back into the save hashes.
bool IsPlayTime(const std::string& name) {
  return name == "iSecondsPlayed" || name == "fSecondsPlayedPart" || name == "iSecondsSinceRescue";
}

// Values go in by position without names, so adding, dropping or reordering one changes every hash
// taken before. Without a US the result is the hash of no data.
std::uint64_t ProfileHash(bool withPlayTime = true) {
  Fnv64 h;
  const US* us = US::ins;
  if (!us) return h.Value();
  for (int v :
       {us->iSlotNo, us->iLastGameId, us->iDrillLevel, us->iCoinCount, us->iFuelLevel, us->iCargoLevel,
        us->iBombCapacityLevel, us->iTeleportStoneCount, us->GetBombCount(), us->iGoldKeyCount,
        us->iSilverKeyCount, us->iMaxDeep, us->iBankVideoReward, us->iBestSale, us->iTutorialNo})
    h.Int(v);
  h.Int(us->bWorldBuffered);
  h.Int(us->bTubeSampleCreated);
  h.Float(us->fFuelRem);
  h.Float(us->fTeleportLastX);
  h.Float(us->fTeleportLastY);
  for (bool b : us->listMineralLock) h.Int(b);
  for (int v : us->listSlotGameIds) h.Int(v);
  // One index serves all three lists, so the X and Y lists must be at least as long as
  // listIsMapFav.
  for (std::size_t i = 0; i < us->listIsMapFav.size(); ++i) {
    h.Int(us->listIsMapFav[i]);
    h.Int(us->listMapFavX[i]);
    h.Int(us->listMapFavY[i]);
  }
  // The records are saved with the profile, so they hash with it.
  Records::ForEach(us->records, [&h, withPlayTime](const std::string& name, const auto& v) {
    if (!withPlayTime && IsPlayTime(name)) return;
    // A float sent through Int would lose its fraction, and 1.25 and 1.75 would hash alike.
    if constexpr (std::is_same_v<std::decay_t<decltype(v)>, float>)
      h.Float(v);
    else
      h.Int(v);
  });
  return h.Value();
}

std::uint64_t CargoHash() {
  Fnv64 h;
  if (!Roby::ins || !Roby::ins->cargo) return h.Value();
  for (int v : Roby::ins->cargo->listMinerals) h.Int(v);
  h.Int(Roby::ins->cargo->iContentCount);
  return h.Value();
}

std::uint64_t RobotHash() {
  Fnv64 h;
  const Roby* r = Roby::ins;
  if (!r) return h.Value();
  h.Int(static_cast<int>(r->robyState));
  h.Int(static_cast<int>(r->lastRobyState));
  h.Int(r->iCurX);
  h.Int(r->iCurY);
  h.Int(r->bDrillEnabled);
  h.Int(r->bRescueAfterUpdate);
  if (r->gameObject) {
    h.Float(r->gameObject->localPosition.x);
    h.Float(r->gameObject->localPosition.y);
  }
  return h.Value();
}

// Covers only the parcels live in the manager. Each parcel's position goes in before its cells, so
// the same cells in another place give another hash.
std::uint64_t CellsHash() {
  Fnv64 h;
  if (!ParcelMngr::ins) return h.Value();
  std::vector<const Parcel*> live;
  for (const Parcel* p : ParcelMngr::ins->LiveParcels())
    if (p) live.push_back(p);
  // By place, so the order of the window's slots does not count.
  std::sort(live.begin(), live.end(), [](const Parcel* a, const Parcel* b) {
    return a->iWorldX != b->iWorldX ? a->iWorldX < b->iWorldX : a->iWorldY < b->iWorldY;
  });
  for (const Parcel* p : live) {
    h.Int(p->iWorldX);
    h.Int(p->iWorldY);
    for (std::size_t i = 0; i < p->listCellInfo.size(); ++i) {
      for (std::size_t j = 0; j < p->listCellInfo[i].size(); ++j) {
        const CellInfo& ci = p->listCellInfo[i][j];
        h.Int(static_cast<int>(ci.GetCellType()));
        h.Int(static_cast<int>(ci.GetCellSubType()));
        h.Float(ci.GetHealth());
        h.Float(ci.GetHealthMax());
        h.Int(ci.IsRevealed());
      }
    }
  }
  return h.Value();
}

std::uint64_t FilesHash(bool gameFilesOnly) {
  Fnv64 h;
  if (!Services::files) return h.Value();
  const FileSystem& fs = *Services::files;
  for (const std::string& name : ParcelFileName::ListIn(fs)) {
    // Temporary files are left out of save hashes but stay in the full one that Of takes.
    if (gameFilesOnly && ParcelFileName::IsTemp(name)) continue;
    h.Text(name);
    const auto text = fs.ReadAllText(fs.PathOf(name));
    // The marker keeps a file that cannot be read apart from an empty one.
    h.Text(text ? *text : std::string_view("<unreadable>"));
  }
  return h.Value();
}

// Sixteen digits with leading zeros, plus the terminator. The fixed width lets DiffersFrom compare
// hashes as text.
std::string Hex(std::uint64_t v) {
  char buf[17];
  std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(v));
  return buf;
}

}  // namespace

StateHash StateHash::Of() {
  StateHash s;
  s.profile = ProfileHash();
  s.cargo = CargoHash();
  s.robot = RobotHash();
  s.cells = CellsHash();
  s.files = FilesHash(false);
  return s;
}

// Leaves out the robot, the live cells, the play time and temporary files, so the value holds
// still while only those change.
std::uint64_t StateHash::OfSave() {
  Fnv64 h;
  for (std::uint64_t v : {ProfileHash(false), CargoHash(), FilesHash(true)})
    h.Int(static_cast<std::int64_t>(v));
  return h.Value();
}

namespace {
// Name and content hash of every game file, sorted by name.
std::vector<std::pair<std::string, std::uint64_t>> GameFiles() {
  std::vector<std::pair<std::string, std::uint64_t>> out;
  if (!Services::files) return out;
  const FileSystem& fs = *Services::files;
  for (const std::string& name : ParcelFileName::ListIn(fs, ParcelFileName::Kind::Game)) {
    Fnv64 h;
    const auto text = fs.ReadAllText(fs.PathOf(name));
    h.Text(text ? *text : std::string_view("<unreadable>"));
    out.emplace_back(name, h.Value());
  }
  return out;
}

std::uint64_t ProfileAndCargo() {
  Fnv64 h;
  h.Int(static_cast<std::int64_t>(ProfileHash(false)));
  h.Int(static_cast<std::int64_t>(CargoHash()));
  return h.Value();
}
}  // namespace

// Gives words parted by spaces: "profile+hold", its hash, "played=12.500", then name=hash for each
// game file. DiffersFrom splits at the spaces, so a file name must not contain one.
std::string StateHash::SaveRecord() {
  char played[48];
  std::snprintf(played, sizeof played, " played=%.3f", StateHash::PlayedSeconds());
  std::string out = "profile+hold " + Hex(ProfileAndCargo()) + played;
  for (const auto& [name, hash] : GameFiles()) out += " " + name + "=" + Hex(hash);
  return out;
}

// Works out the record as it will be once the save has landed: today's game files, less the
// deletes, with the staged texts laid over them. Profile and cargo come from memory, not from the
// transaction. The map keeps names sorted, so the line matches SaveRecord's.
std::string StateHash::RecordOfSave(const SaveTransaction& save) {
  std::map<std::string, std::uint64_t> files;
  for (const auto& [name, hash] : GameFiles()) files[name] = hash;
  auto isGameFile = [](const std::string& n) {
    return (n.starts_with("parcel_game_") || n.starts_with("Advancedparcel_game_")) &&
           n.ends_with(ParcelFileName::kFileSuffix);
  };
  // Deletes come before targets, so a name in both ends up with its staged text.
  for (const std::string& name : save.Deletes()) files.erase(name);
  if (Services::files) {
    for (const std::string& name : save.Targets()) {
      if (!isGameFile(name)) continue;
      Fnv64 h;
      const auto text = save.StagedText(name);
      h.Text(text ? *text : std::string_view("<unreadable>"));
      files[name] = h.Value();
    }
  }
  char played[48];
  std::snprintf(played, sizeof played, " played=%.3f", StateHash::PlayedSeconds());
  std::string out = "profile+hold " + Hex(ProfileAndCargo()) + played;
  for (const auto& [name, hash] : files) out += " " + name + "=" + Hex(hash);
  return out;
}

namespace {
// A block some save wrote (or a temporary file made into a game file), not
// terrain only generated: its table says "IsExists".
bool HoldsASavedBlock(const std::string& fileName) {
  if (ParcelFileName::IsEnciphered(fileName)) {
    // ParcelFile is given the name without the "Advanced" prefix and the suffix; the resize relies
    // on the suffix being there.
    std::string bare = fileName.substr(std::string_view("Advanced").size());
    bare.resize(bare.size() - ParcelFileName::kFileSuffix.size());
    return ParcelFile(bare).HasKey("IsExists");
  }
  const FileSystem& fs = *Services::files;
  const auto text = fs.ReadAllText(fs.PathOf(fileName));
  // A file that cannot be read counts as saved, so it gets reported. The key must open the text or
  // follow a separator, so a longer key ending in IsExists does not match.
  return !text || text->starts_with("IsExists : ") || text->find(" ; IsExists : ") != std::string::npos;
}
}  // namespace

// Returns an empty string when the game matches the record, otherwise the differences joined by ";
// ". A malformed record ends the comparison at once.
std::string StateHash::DiffersFrom(const std::string& record) {
  std::istringstream in(record);
  std::string word, hex;
  in >> word >> hex;
  if (word != "profile+hold") return "not a save record";
  std::string differs;
  auto note = [&differs](const std::string& what) { differs += (differs.empty() ? "" : "; ") + what; };
  if (hex != Hex(ProfileAndCargo())) note("the profile or the hold");
  std::map<std::string, std::uint64_t> now;
  for (const auto& [name, hash] : GameFiles()) now[name] = hash;
  while (in >> word) {
    if (word.rfind("played=", 0) == 0) {
      const double saved = std::atof(word.c_str() + 7);
      const double now = PlayedSeconds();
      // The clock may have run on since the save, so up to kPlayedSlack more is accepted. Only
      // 0.01 less is: a saved 12.500 takes 12.490 but not 12.400.
      if (now < saved - 0.01 || now > saved + kPlayedSlack) note("the time played");
      continue;
    }
    const auto eq = word.find('=');
    if (eq == std::string::npos) return "a damaged record";
    const std::string name = word.substr(0, eq);
    const auto it = now.find(name);
    if (it == now.end()) {
      note("the game file " + name + " is gone");
      continue;
    }
    if (Hex(it->second) != word.substr(eq + 1)) note("the game file " + name + " differs");
    // Matched names are struck off, so what remains after the loop is on disk but not in the
    // record.
    now.erase(it);
  }
  for (const auto& [name, hash] : now) {
    // Extra files that hold only generated terrain are accepted, as they can appear without a
    // save.
    if (HoldsASavedBlock(name)) note("the game file " + name + " is not the save's");
  }
  return differs;
}

double StateHash::PlayedSeconds() {
  if (!US::ins) return 0;
  return static_cast<double>(US::ins->records.iSecondsPlayed) +
         static_cast<double>(US::ins->records.fSecondsPlayedPart);
}

// The same three values OfSave mixes, kept apart to show which one moved.
std::string StateHash::SaveParts() {
  return "profile=" + Hex(ProfileHash(false)) + " cargo=" + Hex(CargoHash()) +
         " game files=" + Hex(FilesHash(true));
}

// Unlike OfSave it counts the play time, the robot and the cells, and it hashes no files.
std::uint64_t StateHash::OfPlay() {
  Fnv64 h;
  for (std::uint64_t v : {ProfileHash(), CargoHash(), RobotHash(), CellsHash()})
    h.Int(static_cast<std::int64_t>(v));
  return h.Value();
}

// Mixes the stored parts, not the live game. ReplayFeed compares this with recorded hashes, so a
// new order here would make older recordings fail.
std::uint64_t StateHash::Whole() const {
  Fnv64 h;
  for (std::uint64_t v : {profile, cargo, robot, cells, files}) h.Int(static_cast<std::int64_t>(v));
  return h.Value();
}

std::string StateHash::Text() const { return Hex(Whole()); }

const char* StateHash::PartName(std::size_t i) {
  static constexpr const char* kNames[kPartCount] = {"profile", "hold", "robot", "cells", "files"};
  return i < kPartCount ? kNames[i] : "part";
}

// The qualifier matters: a plain Hex here would find this member and call itself without end.
std::string StateHash::Hex(std::uint64_t v) { return underdig::Hex(v); }

std::string StateHash::Parts() const {
  return "profile=" + Hex(profile) + " cargo=" + Hex(cargo) + " robot=" + Hex(robot) +
         " cells=" + Hex(cells) + " files=" + Hex(files);
}

}  // namespace underdig
