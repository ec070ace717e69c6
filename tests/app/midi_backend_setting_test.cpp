/*
 * Checks how the saved setting picks a MIDI back end, first from a store in memory and then
 * through the user's settings key. A missing or unknown value, such as "pulse", gives Auto.
 */
#include "app/midi_backend_setting.h"

#include <gtest/gtest.h>

#include "app/settings_store.h"
#include "temp_config_home.h"

namespace korvane {
namespace {

TEST(MidiBackendSetting, NamedBackEndsAreTakenAnythingElseIsAuto) {
  struct TCase {
    const char* Value;  // none: no key
    TMidiBackendChoice Choice;
  };
  const TCase cases[] = {
      {nullptr, TMidiBackendChoice::Auto}, {"jack", TMidiBackendChoice::Jack},
      {"alsa", TMidiBackendChoice::Alsa},  {"loopback", TMidiBackendChoice::Loopback},
      {"auto", TMidiBackendChoice::Auto},  {"pulse", TMidiBackendChoice::Auto},
  };
  for (const TCase& c : cases) {
    TMemorySectionStore store;
    if (c.Value != nullptr) store.WriteString("Current", kMidiBackendKey, c.Value);
    EXPECT_EQ(MidiBackendSetting(store), c.Choice) << (c.Value != nullptr ? c.Value : "none");
  }
}

TEST(MidiBackendSetting, ReadFromTheUsersSettingsKey) {
  // Set up before the first read, so that the settings key lies in a temporary folder.
  const test::TTempConfigHome config;
  EXPECT_EQ(SavedMidiBackend(), TMidiBackendChoice::Auto);
  const std::unique_ptr<TSettingsStore> key = OpenRegistryStore(WriteKeyPath(), true);
  key->WriteString("Current", kMidiBackendKey, "jack");
  // SavedMidiBackend is given no store, so the value must have reached the key before it looks.
  key->Flush();
  EXPECT_EQ(SavedMidiBackend(), TMidiBackendChoice::Jack);
}

}  // namespace
}  // namespace korvane
