/*
 * Builds and takes apart parcel file names as plain text, keeping no state. For puts a kind tag,
 * the game id and the two signed coordinates together, and Plain or Enciphered then dresses that
 * bare name for the directory. The queries go the other way and work on the text alone; only
 * ListIn asks the file system. Builders and queries share the same tag constants, so a changed tag
 * stops names already on disk from being recognised.
 */
#include "world/parcel_file_name.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>

#include "platform/file_system.h"

namespace underdig {

namespace {

// Both longer tags begin with this one, so ListIn can use it to cover both kinds.
constexpr std::string_view kParcelTag = "parcel_";
constexpr std::string_view kGameTag = "parcel_game_";
constexpr std::string_view kTempTag = "parcel_temp_";
constexpr std::string_view kEncipheredPrefix = "Advanced";

// "m" or "p" and the magnitude, which the most negative int also has.
std::string SignedPart(int v) {
  const long long magnitude = std::llabs(static_cast<long long>(v));
  return (v < 0 ? "m" : "p") + std::to_string(magnitude);
}

}  // namespace

std::string ParcelFileName::For(Kind kind, int gameId, int x, int y) {
  return std::string(kind == Kind::Game ? kGameTag : kTempTag) + std::to_string(gameId) + "_" +
         SignedPart(x) + "_" + SignedPart(y);
}

std::string ParcelFileName::Plain(std::string_view bareName) {
  return std::string(bareName) + std::string(kFileSuffix);
}

std::string ParcelFileName::Enciphered(std::string_view bareName) { return EncipheredTwin(Plain(bareName)); }

std::string ParcelFileName::EncipheredTwin(std::string_view plainFileName) {
  return std::string(kEncipheredPrefix) + std::string(plainFileName);
}

bool ParcelFileName::IsEnciphered(std::string_view fileName) {
  return fileName.starts_with(kEncipheredPrefix);
}

bool ParcelFileName::IsTemp(std::string_view fileName) {
  // Searched anywhere in the name, so the enciphered prefix in front makes no difference.
  return fileName.find(kTempTag) != std::string_view::npos;
}

bool ParcelFileName::IsTempOfGame(std::string_view fileName, int gameId) {
  const std::string tag = std::string(kTempTag) + std::to_string(gameId) + "_";
  return fileName.find(tag) != std::string_view::npos;
}

std::string ParcelFileName::GameFileOf(std::string_view tempFileName) {
  std::string name(tempFileName);
  // Only the tag is swapped, so prefix, coordinates and suffix survive; a name without the tag
  // comes back unchanged.
  if (const size_t at = name.find(kTempTag); at != std::string::npos)
    name.replace(at, kTempTag.size(), kGameTag);
  return name;
}

std::optional<int> ParcelFileName::GameIdOf(std::string_view fileName) {
  if (fileName.starts_with(kEncipheredPrefix)) fileName.remove_prefix(kEncipheredPrefix.size());
  for (std::string_view tag : {kGameTag, kTempTag}) {
    if (!fileName.starts_with(tag)) continue;
    const std::string_view rest = fileName.substr(tag.size());
    int id = 0;
    const auto [end, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), id);
    // The id must be followed by "_": "parcel_game_12_p0_m5.txt" gives 12, while a missing,
    // negative or overflowing number gives none. What follows the "_" is not checked.
    if (ec != std::errc() || end == rest.data() || end == rest.data() + rest.size() || *end != '_' || id < 0)
      return std::nullopt;
    return id;
  }
  return std::nullopt;
}

std::vector<std::string> ParcelFileName::ListIn(const FileSystem& files, std::optional<Kind> kind) {
  const std::string tag(!kind ? kParcelTag : *kind == Kind::Game ? kGameTag : kTempTag);
  std::vector<std::string> names = files.ListFileNames(tag, kFileSuffix);
  for (std::string& n : files.ListFileNames(std::string(kEncipheredPrefix) + tag, kFileSuffix))
    names.push_back(std::move(n));
  // Two listings were joined, so the whole is sorted again; "A" orders before "p", which puts
  // enciphered names first.
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace underdig
