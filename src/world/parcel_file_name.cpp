#include "world/parcel_file_name.h"

#include <cstdlib>

namespace underdig {

namespace {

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
  return fileName.find(kTempTag) != std::string_view::npos;
}

bool ParcelFileName::IsTempOfGame(std::string_view fileName, int gameId) {
  const std::string tag = std::string(kTempTag) + std::to_string(gameId) + "_";
  return fileName.find(tag) != std::string_view::npos;
}

std::string ParcelFileName::GameFileOf(std::string_view tempFileName) {
  std::string name(tempFileName);
  if (const size_t at = name.find(kTempTag); at != std::string::npos)
    name.replace(at, kTempTag.size(), kGameTag);
  return name;
}

}  // namespace underdig
