#pragma once

namespace korvane {

// Fills the action tag registry with every action class of the program: the engine's first,
// then the other actions. Call once at start-up, before any project is read; later calls do
// nothing.
void RegisterAllActions();

}  // namespace korvane
