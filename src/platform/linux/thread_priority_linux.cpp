#include <pthread.h>
#include <sched.h>

#include "platform/thread_priority.h"

namespace korvane {

void RaiseThreadPriority(int priority) {
  sched_param param{};
  param.sched_priority = priority >= 0 ? priority : sched_get_priority_max(SCHED_FIFO);
  pthread_setschedparam(pthread_self(), SCHED_FIFO, &param);
}

}  // namespace korvane
