#include "platform/storage_sync.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace underdig {

bool StorageSync::requested_ = false;

void StorageSync::Request() { requested_ = true; }

bool StorageSync::Requested() { return requested_; }

void StorageSync::FlushRequested() {
  if (!requested_) return;
  requested_ = false;
#ifdef __EMSCRIPTEN__
  // The page's script (web/storage.js) snapshots at once and writes later.
  EM_ASM({
    if (Module.underdigPersist) Module.underdigPersist();
  });
#endif
}

}  // namespace underdig
