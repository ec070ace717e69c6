/*
 * Plays one note into the engine from several threads at once and checks that no match is lost
 * from the entry's counter. Two more entries show what must not count: an inactive one with the
 * same trigger and an active one for another note.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "base/main_thread.h"
#include "engine/action_registry.h"
#include "engine/trans_engine.h"
#include "engine/trans_list.h"
#include "engine/trans_msg.h"

namespace korvane {
namespace {

TEST(MatchCount, EveryMatchOfAnActiveEntryCountsFromAnyThread) {
  RegisterEngineActions();
  TMainThreadLoop loop;
  TTransEngine engine{loop};
  TTransList& preset = engine.Project().NewPreset();
  preset.Active = true;
  auto add = [&preset](std::string_view incoming, std::string_view options) {
    TEntryRef entry = TEntryRef::Make(incoming, nullptr, options, "None");
    entry->Name = "entry";
    preset.Add(entry);
    return entry;
  };
  const TEntryRef note = add("MID1904060", "Actv01Stop00OutO00");
  const TEntryRef inactive = add("MID1904060", "Actv00Stop00OutO00");
  const TEntryRef other = add("MID1904160", "Actv01Stop00OutO00");

  constexpr int kThreads = 4;
  constexpr int kNotes = 500;
  std::vector<std::thread> players;
  for (int t = 0; t < kThreads; ++t) {
    players.emplace_back([&engine, t] {
      for (int n = 0; n < kNotes; ++n) {
        bool handled = false;
        bool swallow = false;
        // The message is packed with the status in the lowest byte: 0x604090 is 90 40 60, the
        // trigger of `note`.
        engine.MidiShortIn(t, 0x604090, handled, swallow);
      }
    });
  }
  // The counts are read only after every thread has ended, so the expected total is exactly 4 *
  // 500 = 2000.
  for (std::thread& player : players)
    player.join();

  EXPECT_EQ(note->MatchCount.load(), static_cast<uint32_t>(kThreads * kNotes));
  EXPECT_EQ(inactive->MatchCount.load(), 0u);
  EXPECT_EQ(other->MatchCount.load(), 0u);
  // A clone starts its own count at zero.
  EXPECT_EQ(note->Clone()->MatchCount.load(), 0u);
}

}  // namespace
}  // namespace korvane
