// Cost of one parcel file: 501 entries (IsExists plus five per cell of a
// 10x10 block), about 18 KB of text, read and parsed, and written back.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/file_system.h"
#include "platform/log.h"
#include "platform/services.h"
#include "world/parcel_file.h"

#ifdef UNDERDIG_PEER_NLOHMANN
#include <nlohmann/json.hpp>
#endif
#ifdef UNDERDIG_PEER_SIMDJSON
#include <simdjson.h>
#endif

namespace underdig {
namespace {

// Writes land in memory: separates the table's own cost from the disk's.
class MemoryFiles : public FileSystem {
 public:
  using FileSystem::FileSystem;
  bool Exists(const std::string& path) const override { return path == stored_; }
  std::optional<std::string> ReadAllText(const std::string& path) const override {
    if (path != stored_) return std::nullopt;
    return text_;
  }
  bool WriteAllText(const std::string& path, std::string_view text, Durability durability) override {
    stored_ = path;
    text_ = std::string(text);
    return true;
  }
  bool SyncFile(const std::string& path) override { return Exists(path); }
  bool Delete(const std::string& path) override {
    if (path == stored_) stored_.clear();
    return true;
  }

 private:
  std::string stored_;
  std::string text_;
};

void FillParcel(ParcelFile& f) {
  f.SetBool("IsExists", true);
  for (int i = 0; i < 10; ++i) {
    for (int j = 0; j < 10; ++j) {
      const std::string prefix = std::to_string(i) + "_" + std::to_string(j) + "_";
      const int kind = (i * 7 + j * 3) % 9;
      f.SetInt(prefix + "cellType", kind - 1);
      f.SetFloat(prefix + "fHealthMax", 100.0f + 25.0f * kind);
      f.SetFloat(prefix + "fHealth", kind % 3 ? (100.0f + 25.0f * kind) / 3.0f : -0.4271f * (j + 1));
      f.SetInt(prefix + "cellSubType", kind % 4 ? 0 : 100 + j);
      f.SetBool(prefix + "bRevealed", (i + j) % 2 == 0);
    }
  }
}

std::string MakeTempDir() {
  std::string tmpl = (std::filesystem::temp_directory_path() / "underdig_bench_XXXXXX").string();
  return ::mkdtemp(tmpl.data());
}

struct Setup {
  std::string dir = MakeTempDir();
  MemoryFiles memory{dir};
  FileSystem disk{dir};
  explicit Setup(bool onDisk, bool enciphered) {
    Log::SetSink([](Log::Level, std::string_view) {});
    Services::files = onDisk ? &disk : static_cast<FileSystem*>(&memory);
    ParcelFile f("parcel_game_0_p0_m5");
    FillParcel(f);
    f.EnableEncryption(enciphered);
    f.Flush();
  }
  ~Setup() {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    Services::files = nullptr;
    Log::SetSink({});
  }
};

// Construction: read the file and parse it.
void BM_Load(benchmark::State& state) {
  Setup setup(false, state.range(0) != 0);
  for (auto _ : state) {
    ParcelFile f("parcel_game_0_p0_m5");
    benchmark::DoNotOptimize(f.Count());
  }
  ParcelFile f("parcel_game_0_p0_m5");
  state.counters["entries"] = static_cast<double>(f.Count());
  state.counters["bytes"] = static_cast<double>(f.Serialize().size());
}
BENCHMARK(BM_Load)->ArgName("enciphered")->Arg(0)->Arg(1);

// Flush of a changed table: serialize (and encipher) and hand it to the file system.
void BM_Flush(benchmark::State& state) {
  Setup setup(false, state.range(0) != 0);
  ParcelFile f("parcel_game_0_p0_m5");
  f.EnableEncryption(state.range(0) != 0);
  f.SetBool("IsExists", true);
  for (auto _ : state) f.Flush();
}
BENCHMARK(BM_Flush)->ArgName("enciphered")->Arg(0)->Arg(1);

// What a parcel does when it is bound and saved: load, set its whole block, flush.
void BM_LoadSetFlush(benchmark::State& state) {
  Setup setup(false, state.range(0) != 0);
  for (auto _ : state) {
    ParcelFile f("parcel_game_0_p0_m5");
    f.EnableEncryption(state.range(0) != 0);
    FillParcel(f);
    f.Flush();
  }
}
BENCHMARK(BM_LoadSetFlush)->ArgName("enciphered")->Arg(0)->Arg(1);

// The parcel table as JSON for the peers: {"key": [value, "type"], ...},
// with numbers and flags as JSON values, so they parse what ours does.
std::string TableAsJson(std::string_view table) {
  std::string json = "{";
  size_t pos = 0;
  bool first = true;
  while (pos < table.size()) {
    size_t stop = table.find(" ; ", pos);
    if (stop == std::string_view::npos) stop = table.size();
    const std::string_view entry = table.substr(pos, stop - pos);
    pos = stop + 3;
    const size_t a = entry.find(" : "), b = entry.find(" : ", a + 3);
    const std::string_view key = entry.substr(0, a), value = entry.substr(a + 3, b - a - 3),
                           type = entry.substr(b + 3);
    json += first ? "\n\"" : ",\n\"";
    first = false;
    json.append(key);
    json += "\": [";
    if (type == "System.Boolean") {
      json += value == "True" ? "true" : "false";
    } else if (type == "System.String") {
      json += '"';
      json.append(value);
      json += '"';
    } else {
      json.append(value);
    }
    json += ", \"";
    json.append(type);
    json += "\"]";
  }
  return json + "\n}";
}

// Ours and the peers on the same table, in one run: ours reads it from
// memory and builds its table; the peers parse the JSON form into their DOM.
void BM_ParsePeers(benchmark::State& state) {
  Setup setup(false, false);
  std::string table;
  {
    ParcelFile f("parcel_game_0_p0_m5");
    table = f.Serialize();
  }
  const std::string json = TableAsJson(table);
  const int who = static_cast<int>(state.range(0));
  const int64_t reps = state.range(1) > 0 ? state.range(1) : 1;  // parses per iteration
  size_t bytes = table.size();
  if (who == 0) {
    state.SetLabel("parcel file");
    for (auto _ : state) {
      for (int64_t k = 0; k < reps; ++k) {
        ParcelFile f("parcel_game_0_p0_m5");
        benchmark::DoNotOptimize(f.Count());
      }
    }
  } else if (who == 1) {
#ifdef UNDERDIG_PEER_NLOHMANN
    state.SetLabel("nlohmann::json::parse");
    bytes = json.size();
    for (auto _ : state) {
      for (int64_t k = 0; k < reps; ++k) {
        nlohmann::json doc = nlohmann::json::parse(json);
        benchmark::DoNotOptimize(doc.size());
      }
    }
#else
    state.SkipWithError("built without nlohmann-json");
#endif
  } else {
#ifdef UNDERDIG_PEER_SIMDJSON
    state.SetLabel("simdjson DOM");
    bytes = json.size();
    simdjson::dom::parser parser;
    const simdjson::padded_string padded(json);
    for (auto _ : state) {
      for (int64_t k = 0; k < reps; ++k) {
        simdjson::dom::element doc;
        if (parser.parse(padded).get(doc)) state.SkipWithError("simdjson failed");
        benchmark::DoNotOptimize(doc);
      }
    }
#else
    state.SkipWithError("built without simdjson");
#endif
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * reps * bytes));
}
BENCHMARK(BM_ParsePeers)->ArgNames({"who", "count"})->Args({0, 0})->Args({1, 0})->Args({2, 0});
// Fixed counts for an instruction count under callgrind: the difference of
// the runs of 300 and 100 is 200 parses, without the setup.
BENCHMARK(BM_ParsePeers)
    ->ArgNames({"who", "count"})
    ->Args({0, 100})
    ->Args({0, 300})
    ->Args({1, 100})
    ->Args({1, 300})
    ->Args({2, 100})
    ->Args({2, 300})
    ->Iterations(1);

// The same through the real file system, each write synced to disk.
void BM_LoadFlushOnDisk(benchmark::State& state) {
  Setup setup(true, false);
  for (auto _ : state) {
    ParcelFile f("parcel_game_0_p0_m5");
    f.SetBool("IsExists", true);
    f.Flush();
  }
}
BENCHMARK(BM_LoadFlushOnDisk)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace underdig
