#include "platform/log.h"

#include <cstdio>
#include <fstream>
#include <iostream>

namespace underdig {
namespace {

struct LogState {
  Log::Sink sink;
  std::ofstream file;
};

LogState& State() {
  static LogState state;
  return state;
}

const char* Prefix(Log::Level level) {
  switch (level) {
    case Log::Level::Warning:
      return "warning: ";
    case Log::Level::Error:
      return "error: ";
    default:
      return "";
  }
}

void Write(Log::Level level, std::string_view line) {
  LogState& s = State();
  if (s.sink) {
    s.sink(level, line);
  } else {
    std::cerr << Prefix(level) << line << '\n';
  }
  if (s.file.is_open()) {
    s.file << Prefix(level) << line << '\n';
    s.file.flush();
  }
}

}  // namespace

void Log::Info(std::string_view line) { Write(Level::Info, line); }
void Log::Warning(std::string_view line) { Write(Level::Warning, line); }
void Log::Error(std::string_view line) { Write(Level::Error, line); }

void Log::SetFile(const std::filesystem::path& path) {
  LogState& s = State();
  if (s.file.is_open()) s.file.close();
  if (!path.empty()) s.file.open(path, std::ios::app);
}

void Log::SetSink(Sink sink) { State().sink = std::move(sink); }

}  // namespace underdig
