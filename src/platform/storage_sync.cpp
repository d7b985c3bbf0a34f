/*
 * Requests made between two flushes collapse into one flag, which FlushRequested turns into one
 * numbered copy. A caller takes its number from Ticket after Request, then asks Outcome until the
 * result is no longer pending. Outside the browser the number is 0 and counts as stored.
 */
#include "platform/storage_sync.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace underdig {

std::atomic<bool> StorageSync::requested_{false};
int StorageSync::flushed_ = 0;

void StorageSync::Request() { requested_ = true; }

bool StorageSync::Requested() { return requested_; }

void StorageSync::FlushRequested() {
  // Cleared before the copy is taken, so a request arriving meanwhile stays set for the next
  // flush.
  if (!requested_.exchange(false)) return;
  ++flushed_;
#ifdef __EMSCRIPTEN__
  // The page's script (web/storage.js) takes the copy now and writes it later.
  EM_ASM(
      {
        if (Module.underdigPersist) Module.underdigPersist($0);
      },
      flushed_);
#endif
}

int StorageSync::Ticket() {
#ifdef __EMSCRIPTEN__
  // After 3 copies a waiting request gives 4, the number the next flush assigns; with none
  // waiting, it is 3.
  return flushed_ + (requested_ ? 1 : 0);
#else
  return 0;
#endif
}

StorageSync::Copy StorageSync::Outcome(int ticket, SaveResult* why) {
  if (ticket <= 0) return Copy::kStored;
#ifdef __EMSCRIPTEN__
  // 0 pending, 1 stored, 2 full, 3 refused by the browser, 4 open in another tab
  // clang-format off
  const int state = EM_ASM_INT({
    var c = Module.underdigCopy;
    if (!c) return 1;
    if (c.stored >= $0) return 1;
    if (c.failed >= $0) return c.problem || 3;
    return 0;
  }, ticket);
  // clang-format on
  if (state == 0) return Copy::kPending;
  if (state == 1) return Copy::kStored;
  // *why is written only on failure; pending and stored leave it untouched.
  if (why) {
    const SaveProblem problem = state == 2   ? SaveProblem::kDiskFull
                                : state == 4 ? SaveProblem::kOpenElsewhere
                                             : SaveProblem::kBrowserStorage;
    *why = SaveResult::Failure(problem, "the copy to the browser's storage failed");
  }
  return Copy::kFailed;
#else
  (void)why;
  return Copy::kStored;
#endif
}

}  // namespace underdig
