#include "platform/thread_priority.h"

#ifdef __linux__
#include <sys/resource.h>
#include <unistd.h>
#endif

namespace underdig {

void ThreadPriority::Background() {
#ifdef __linux__
  // Linux keeps a nice value per thread. 10 rather than the lowest: the work
  // still gets a fair share beside other programs on a busy machine.
  setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), 10);
#endif
}

}  // namespace underdig
