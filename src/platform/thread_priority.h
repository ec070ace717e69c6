#pragma once

namespace korvane {

// Raises the calling thread to the highest real-time priority when the process may; otherwise
// the thread keeps its priority, silently.
void RaiseThreadPriority();

}  // namespace korvane
