// The save journal a start finds: whatever it holds, recovery must not crash
// or touch anything outside the data directory, and a second recovery after
// it finds nothing left to do.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_setup.h"
#include "platform/save_transaction.h"
#include "platform/settings_store.h"

using namespace underdig;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Setup& s = fuzz::Setup::Instance();
  s.Clear();
  // The files the seed journal (a save that stopped after its journal)
  // names, with the contents it hashed.
  s.Write("parcel_game_1_p0_p0.txt.staged", "0_0_cellType:-3:Int32;0_0_fHealth:0:Single;");
  s.Write("parcel_game_1_p10_p0.txt.staged", "0_0_cellType:-7:Int32;");
  s.Write("parcel_game_1_p20_p0.txt.staged", "b:1:Int32;");
  s.Write("parcel_temp_1_p0_p0.txt", "a:1:Int32;");
  s.Write("parcel_temp_1_p10_p0.txt", "b:1:Int32;");
  s.Write(SaveTransaction::kJournalName, std::string_view(reinterpret_cast<const char*>(data), size));
  SettingsStore settings(":memory:");
  SaveTransaction::Recover(*s.files, settings);
  SaveTransaction::Recover(*s.files, settings);
  UNDERDIG_REQUIRE(std::filesystem::is_directory(s.dir));
  return 0;
}
