#include "platform/log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <iostream>
#include <string>

namespace underdig {
namespace {

struct LogState {
  Log::Sink sink;
  int fd = -1;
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

void WriteLine(int fd, const std::string& line) {
  const char* p = line.data();
  size_t left = line.size();
  while (left > 0) {
    const ssize_t n = ::write(fd, p, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    p += n;
    left -= static_cast<size_t>(n);
  }
}

void Write(Log::Level level, std::string_view line) {
  LogState& s = State();
  if (s.sink) {
    s.sink(level, line);
  } else {
    std::cerr << Prefix(level) << line << '\n';
  }
  // One write per line with O_APPEND: nothing to flush, and a crash loses no line.
  if (s.fd >= 0) WriteLine(s.fd, std::string(Prefix(level)) + std::string(line) + "\n");
}

}  // namespace

void Log::Info(std::string_view line) { Write(Level::Info, line); }
void Log::Warning(std::string_view line) { Write(Level::Warning, line); }
void Log::Error(std::string_view line) { Write(Level::Error, line); }

bool Log::SetFile(const std::filesystem::path& path) {
  LogState& s = State();
  if (s.fd >= 0) ::close(s.fd);
  s.fd = -1;
  if (path.empty()) return true;
  // A link planted at the log's name must not make the game append to
  // whatever it points at, nor may a pipe or device there hold it up.
  const int fd =
      ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return false;
  }
  s.fd = fd;
  return true;
}

void Log::SetSink(Sink sink) { State().sink = std::move(sink); }

}  // namespace underdig
