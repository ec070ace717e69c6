#include <pthread.h>
#include <sched.h>
#include <sys/prctl.h>

#include "platform/thread_priority.h"

namespace korvane {

void RaiseThreadPriority(int priority) {
  sched_param param{};
  param.sched_priority = priority >= 0 ? priority : sched_get_priority_max(SCHED_FIFO);
  pthread_setschedparam(pthread_self(), SCHED_FIFO, &param);
  // A thread without real-time scheduling still wakes when asked rather than up to the
  // default 50 us later, which the kernel would use to batch wake-ups.
  prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
}

}  // namespace korvane
