#pragma once

namespace korvane {

// Raises the calling thread to a real-time priority (the highest when none is given) when the
// process may; otherwise the thread keeps its priority, silently. Either way its timed waits
// end as close to their time as the system allows.
void RaiseThreadPriority(int priority = -1);

}  // namespace korvane
