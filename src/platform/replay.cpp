/*
 * Turns a recorded run into lines of text and back. While recording, AddFrame grows the list of
 * steps and AddHash closes the last one with a hash; Write walks the steps in order, and Read
 * rebuilds them. Both text sides carry the current frame time from line to line, so Write leaves
 * out a length that has not changed. Read holds events back until the next frame line takes them,
 * and refuses the whole text at the first line it cannot accept. A word or limit changed on one
 * side has to change on the other.
 */
#include "platform/replay.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "platform/float_text.h"

namespace underdig {

// Joins the frame to the last step where it can. Three frames of 0.5 s without events become one
// step with count 3; a fourth with a key press starts a new step, and eventless frames of 0.5 s
// after it join that one, since a step's events belong before its first frame.
void Replay::AddFrame(float seconds, std::vector<InputEvent> events) {
  // 0.0 and -0.0 compare equal, so signbit keeps them in separate steps. A NaN equals nothing and
  // starts a step each time. The cap on count is the most Read takes in one n line.
  if (events.empty() && !steps.empty() && !steps.back().hasHash && steps.back().seconds == seconds &&
      std::signbit(steps.back().seconds) == std::signbit(seconds) && steps.back().count < 1'000'000'000) {
    ++steps.back().count;
    return;
  }
  steps.push_back({seconds, 1, std::move(events), false, 0, {}});
}

// Without a frame there is nothing to attach the hash to, and it is dropped. A second call before
// the next frame replaces the first hash. Setting hasHash also stops AddFrame from extending this
// step, which would move the hash to a later frame.
void Replay::AddHash(std::uint64_t hash, std::vector<std::uint64_t> parts) {
  if (steps.empty()) return;
  steps.back().hasHash = true;
  steps.back().hash = hash;
  // Read refuses a hash line with more parts than this.
  if (parts.size() > kMaxHashParts) parts.resize(kMaxHashParts);
  steps.back().parts = std::move(parts);
}

std::int64_t Replay::FrameCount() const {
  // Summed in 64 bits, as the counts of several steps can exceed an int.
  std::int64_t n = 0;
  for (const Step& s : steps) n += s.count;
  return n;
}

namespace {

std::string Float(float v) {
  char buf[32];
  return std::string(buf, FloatText::WriteHex(buf, v));
}

// The words are the ones Read compares against; a value outside the enum is written as desktop.
const char* PlatformName(RuntimePlatform p) {
  switch (p) {
    case RuntimePlatform::Android:
      return "android";
    case RuntimePlatform::IPhone:
      return "iphone";
    case RuntimePlatform::Desktop:
      break;
  }
  return "desktop";
}

}  // namespace

std::string Replay::Write() const {
  std::string out = "underdig replay " + std::to_string(kVersion) + "\n";
  out += "seed " + std::to_string(seed) + "\n";
  out += std::string("platform ") + PlatformName(platform) + "\n";
  out += "screen " + std::to_string(width) + " " + std::to_string(height) + "\n";
  // Read refuses a scene line without a name, so an empty scene gets no line.
  if (!scene.empty()) out += "scene " + scene + "\n";
  bool haveDt = false;
  float dt = 0;
  for (const Step& s : steps) {
    // The first step counts as new even at length 0, the value dt starts with. The sign is
    // compared for the same reason as in AddFrame.
    const bool newDt = !haveDt || !(s.seconds == dt) || std::signbit(s.seconds) != std::signbit(dt);
    // One frame of a length of its own, the usual case of a window's
    // measured frames, is one line.
    const bool single = newDt && s.count == 1;
    if (newDt && !single) out += "dt " + Float(s.seconds) + "\n";
    // An f line sets the length for later lines too. Steps of 0.5 s with counts 1 and 3 come out
    // as one f line and then "n 3", with no dt between them.
    dt = s.seconds;
    haveDt = true;
    for (const InputEvent& e : s.events) {
      switch (e.kind) {
        case InputEvent::Kind::Key:
          out += "k " + std::to_string(e.a) + " " + std::to_string(e.b) + "\n";
          break;
        case InputEvent::Kind::MouseButton:
          out += "m " + std::to_string(e.a) + " " + std::to_string(e.b) + "\n";
          break;
        case InputEvent::Kind::MousePosition:
          out += "p " + Float(e.x) + " " + Float(e.y) + "\n";
          break;
        case InputEvent::Kind::Controller:
          out += "c " + Float(e.x) + " " + Float(e.y) + "\n";
          break;
        case InputEvent::Kind::Touch:
          out += "t " + std::to_string(e.a) + " " + std::to_string(e.b) + " " + Float(e.x) + " " +
                 Float(e.y) + "\n";
          break;
        case InputEvent::Kind::ScreenSize:
          out += "s " + std::to_string(e.a) + " " + std::to_string(e.b) + "\n";
          break;
        case InputEvent::Kind::PadButton:
          out += "g " + std::to_string(e.a) + " " + std::to_string(e.b) + "\n";
          break;
      }
    }
    out += single ? "f " + Float(s.seconds) + "\n" : "n " + std::to_string(s.count) + "\n";
    if (s.hasHash) {
      char buf[24];
      // Padded to 16 digits because Read accepts no other length. With "h " and the terminator
      // that takes 19 of the 24 bytes.
      std::snprintf(buf, sizeof buf, "h %016llx", static_cast<unsigned long long>(s.hash));
      out += buf;
      for (std::uint64_t part : s.parts) {
        std::snprintf(buf, sizeof buf, " %016llx", static_cast<unsigned long long>(part));
        out += buf;
      }
      out += '\n';
    }
  }
  out += "end " + std::to_string(FrameCount()) + "\n";
  return out;
}

namespace {

// The words of one line, split at single spaces.
class Words {
 public:
  explicit Words(std::string_view line) : rest_(line) {}
  std::optional<std::string_view> Next() {
    if (rest_.empty()) return std::nullopt;
    const std::size_t sp = rest_.find(' ');
    // Without a space left, sp is npos and substr takes the whole rest. Two spaces in a row give
    // an empty word, which Int and Hex refuse.
    std::string_view w = rest_.substr(0, sp);
    rest_ = sp == std::string_view::npos ? std::string_view() : rest_.substr(sp + 1);
    return w;
  }
  bool Done() const { return rest_.empty(); }

 private:
  std::string_view rest_;
};

// Takes a missing word as a failure, so callers can pass Next() straight in. The number must fill
// the whole word: "12x" fails, as does "+12", since from_chars takes no plus sign. out changes
// only on success.
template <typename T>
bool Int(std::optional<std::string_view> w, T& out, T lo, T hi) {
  if (!w || w->empty()) return false;
  T v{};
  auto r = std::from_chars(w->data(), w->data() + w->size(), v);
  if (r.ec != std::errc() || r.ptr != w->data() + w->size() || v < lo || v > hi) return false;
  out = v;
  return true;
}

// A hex float as Write gives it, finite and within limit either way.
bool Hex(std::optional<std::string_view> w, float& out, float limit) {
  if (!w || w->empty()) return false;
  const std::optional<float> v = FloatText::ParseHex(*w);
  if (!v || !std::isfinite(*v) || std::fabs(*v) > limit) return false;
  out = *v;
  return true;
}

// Bounds on what a replay may ask for: 32768 pixels a side, positions up to a million either way,
// and an hour for one frame.
constexpr int kMaxScreen = 1 << 15;
constexpr float kMaxPixels = 1e6f;
constexpr float kMaxFrameSeconds = 3600;

}  // namespace

std::optional<Replay> Replay::Read(std::string_view text, std::string& error) {
  Replay replay;
  int lineNo = 0;
  // Reads lineNo at the time of the call, so it names the line being parsed; the caller returns
  // the result at once.
  auto fail = [&](const std::string& why) {
    error = "replay line " + std::to_string(lineNo) + ": " + why;
    return std::nullopt;
  };
  bool haveDt = false, ended = false;
  float dt = 0;
  std::vector<InputEvent> pending;
  std::int64_t frames = 0;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t nl = text.find('\n', pos);
    // Every line ends in a newline, the last one too, so "end 13" without one counts as cut short.
    if (nl == std::string_view::npos) {
      ++lineNo;
      return fail("the file is cut short");
    }
    const std::string_view line = text.substr(pos, nl - pos);
    pos = nl + 1;
    ++lineNo;
    if (ended) return fail("text after the end");
    Words w(line);
    const auto word = w.Next();
    if (!word) return fail("an empty line");
    const std::string_view cmd = *word;
    if (lineNo == 1) {
      int version = 0;
      if (cmd != "underdig" || w.Next() != std::optional<std::string_view>("replay") ||
          !Int(w.Next(), version, 0, 1'000'000) || !w.Done())
        return fail("not an Underdig replay");
      if (version != kVersion)
        return fail("replay version " + std::to_string(version) +
                    " is not known to this build, which plays version " + std::to_string(kVersion));
      continue;
    }
    InputEvent e;
    bool isEvent = true;
    bool ok = true;
    if (cmd == "seed") {
      // The bounds are spelled as uint64_t so that T is the same for all the arguments; they let
      // every seed through.
      ok = Int(w.Next(), replay.seed, std::uint64_t{0}, ~std::uint64_t{0});
      isEvent = false;
    } else if (cmd == "platform") {
      const auto p = w.Next();
      isEvent = false;
      if (p == std::optional<std::string_view>("desktop"))
        replay.platform = RuntimePlatform::Desktop;
      else if (p == std::optional<std::string_view>("android"))
        replay.platform = RuntimePlatform::Android;
      else if (p == std::optional<std::string_view>("iphone"))
        replay.platform = RuntimePlatform::IPhone;
      else
        ok = false;
    } else if (cmd == "screen") {
      ok = Int(w.Next(), replay.width, 1, kMaxScreen) && Int(w.Next(), replay.height, 1, kMaxScreen);
      isEvent = false;
    } else if (cmd == "scene") {
      const auto name = w.Next();
      isEvent = false;
      // A scene's name: letters and digits only, so it can be nothing else.
      ok = name && !name->empty() && name->size() <= 64;
      // A missing name loops over nothing and leaves ok false, so the dereference below is not
      // reached.
      for (char c : name.value_or(""))
        ok = ok && ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'));
      if (ok) replay.scene = std::string(*name);
    } else if (cmd == "h") {
      std::vector<std::uint64_t> hashes;
      while (const auto word = w.Next()) {
        std::uint64_t hash = 0;
        // The size is checked before the push, so 17 words pass: the hash itself and 16 parts. An
        // 18th finds 17 stored and fails.
        if (word->size() != 16 || hashes.size() > kMaxHashParts) return fail("a bad hash line");
        auto r = std::from_chars(word->data(), word->data() + word->size(), hash, 16);
        if (r.ec != std::errc() || r.ptr != word->data() + word->size()) return fail("a bad hash line");
        hashes.push_back(hash);
      }
      if (hashes.empty()) return fail("a bad hash line");
      // A hash belongs to the step just before it, so no event may stand between them, and a step
      // takes only one.
      if (replay.steps.empty() || !pending.empty() || replay.steps.back().hasHash)
        return fail("a hash that follows no frames");
      replay.steps.back().hasHash = true;
      replay.steps.back().hash = hashes.front();
      replay.steps.back().parts.assign(hashes.begin() + 1, hashes.end());
      continue;
    } else if (cmd == "dt") {
      ok = Hex(w.Next(), dt, kMaxFrameSeconds) && dt >= 0;
      haveDt = ok;
      isEvent = false;
    } else if (cmd == "k") {
      e.kind = InputEvent::Kind::Key;
      ok = Int(w.Next(), e.a, 0, static_cast<int>(Key::Count) - 1) && Int(w.Next(), e.b, 0, 1);
    } else if (cmd == "g") {
      e.kind = InputEvent::Kind::PadButton;
      ok = Int(w.Next(), e.a, 0, static_cast<int>(PadButton::Count) - 1) && Int(w.Next(), e.b, 0, 1);
    } else if (cmd == "m") {
      e.kind = InputEvent::Kind::MouseButton;
      ok = Int(w.Next(), e.a, 0, 2) && Int(w.Next(), e.b, 0, 1);
    } else if (cmd == "p" || cmd == "c") {
      e.kind = cmd == "p" ? InputEvent::Kind::MousePosition : InputEvent::Kind::Controller;
      ok = Hex(w.Next(), e.x, kMaxPixels) && Hex(w.Next(), e.y, kMaxPixels);
    } else if (cmd == "t") {
      e.kind = InputEvent::Kind::Touch;
      // The && chain reads the words from left to right and stops at the first bad one.
      ok = Int(w.Next(), e.a, 0, 0x7fffffff) &&
           Int(w.Next(), e.b, static_cast<int>(TouchPhase::Began), static_cast<int>(TouchPhase::Canceled)) &&
           Hex(w.Next(), e.x, kMaxPixels) && Hex(w.Next(), e.y, kMaxPixels);
    } else if (cmd == "s") {
      e.kind = InputEvent::Kind::ScreenSize;
      ok = Int(w.Next(), e.a, 1, kMaxScreen) && Int(w.Next(), e.b, 1, kMaxScreen);
    } else if (cmd == "n" || cmd == "f") {
      int count = 1;
      if (cmd == "f") {
        if (!Hex(w.Next(), dt, kMaxFrameSeconds) || dt < 0 || !w.Done()) return fail("a bad frame line");
        haveDt = true;
      } else if (!Int(w.Next(), count, 1, 1'000'000'000) || !w.Done()) {
        return fail("a bad frame count");
      }
      // Only an n line can fail here, as an f line brings its own length.
      if (!haveDt) return fail("frames before their frame time");
      frames += count;
      // Checked after each line, so the total never gets far past the limit and cannot overflow. A
      // single n line may pass its own bound of 1,000,000,000 and still fail here.
      if (frames > kMaxFrames) return fail("more frames than a replay may hold");
      replay.steps.push_back({dt, count, std::move(pending), false, 0, {}});
      // A moved-from vector has no promised content; clearing it makes sure the next frame starts
      // without events.
      pending.clear();
      continue;
    } else if (cmd == "end") {
      std::int64_t count = 0;
      if (!Int(w.Next(), count, std::int64_t{0}, kMaxFrames) || !w.Done()) return fail("a bad end line");
      // After "n 12" and one f line, frames is 13, and only "end 13" passes.
      if (count != frames)
        return fail("the end line counts " + std::to_string(count) + " frames, the file holds " +
                    std::to_string(frames));
      if (!pending.empty()) return fail("events after the last frame");
      ended = true;
      continue;
    } else {
      // Cut to 20 characters to keep the message short when the text is no replay at all.
      return fail("unknown line '" + std::string(cmd.substr(0, 20)) + "'");
    }
    // The branches that did not continue meet here; words left over make a line as bad as a wrong
    // value.
    if (!ok || !w.Done()) return fail("a bad '" + std::string(cmd) + "' line");
    if (isEvent) {
      if (pending.size() >= 100'000) return fail("too many events in one frame");
      pending.push_back(e);
    }
  }
  if (lineNo == 0) return fail("an empty file");
  // Catches a text cut exactly between two lines, which the newline test above cannot see.
  if (!ended) return fail("the file is cut short");
  return replay;
}

}  // namespace underdig
