#include <gtest/gtest.h>

#include <QTest>
#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "actions/action_registration.h"
#include "app/controller_session.h"
#include "app/headless_options.h"
#include "app/kv_high_level.h"
#include "app/program_arguments.h"
#include "app/scripted_boxes.h"
#include "app/settings_store.h"
#include "app/start_sequence.h"
#include "app/temp_config_home.h"
#include "engine/preset_handler.h"
#include "engine/trans_engine.h"
#include "support/temp_dir.h"
#include "ui/main/main_window.h"
#include "ui/qt_patience.h"
#include "ui/shell/gui_app.h"
#include "ui/shell/splash_window.h"

namespace korvane {
namespace {

using test::ProcessEventsUntil;

constexpr const char* kFailedGhost =
    "Failed to open MIDI OUT device \"Ghost\".\r\nPlease connect the device(s) or select "
    "another one in the MIDI setup.";

// The program with its windows as it starts from its command line, on loopback devices, in a
// configuration and documents folder of its own, with scripted boxes.
class WindowedStart : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { RegisterAllActions(); }

  WindowedStart() {
    std::ofstream(config.Path() + "/user-dirs.dirs")
        << "XDG_DOCUMENTS_DIR=\"" << folder.File("documents") << "\"\n";
    options.Backend = TMidiBackendChoice::Loopback;
    options.LoopbackIns = {"Keys"};
    options.LoopbackOuts = {"Synth"};
    options.SaveSettings = false;
  }
  ~WindowedStart() override { SetProgramArguments({}); }

  std::string Project(const std::string& name) {
    const std::string file = folder.File(name);
    std::ofstream(file) << "[Project]\nVersion=2\n[Preset.0]\nName=" << name << "\n";
    return file;
  }
  // The user's settings key.
  void User(const std::string& section, const std::string& key, const std::string& value) {
    const auto store = OpenRegistryStore(WriteKeyPath(), true);
    store->WriteString(section, key, value);
    store->Flush();
  }
  size_t TimesShown(const std::string& text) const {
    return static_cast<size_t>(std::count(boxes.Shown.begin(), boxes.Shown.end(), text));
  }

  // Runs the program; `check` sees it once its deferred start has run, and closes it then.
  void Run(const std::vector<std::string>& arguments,
           const std::function<void(TGuiParts& parts)>& check) {
    options.ControllerArguments = arguments;
    SetProgramArguments(arguments);
    bool checked = false;
    RunGuiApplication(
        options,
        [&](TGuiParts& parts) {
          check(parts);
          checked = true;
          parts.Main.CloseWithoutAsking();
        },
        &boxes);
    EXPECT_TRUE(checked);
  }

  test::TTempConfigHome config;
  test::TTempDir folder;
  test::TScriptedBoxes boxes;
  THeadlessOptions options;
};

// With a settings file the main window's keys come from it, not from the user's settings;
// the recent files stay the user's. Without a splash the second start follows at once: the
// remembered project, the recent files and the report of the port that did not open.
TEST_F(WindowedStart, ASettingsFileAndNoSplashReachTheSecondStartOnce) {
  const std::string recent = Project("recent.kvpj");
  const std::string last = Project("last.kvpj");
  User("MRUList", "File0", recent);
  User("Current", "MainWidth", "900");
  User("Current", "HighlightMatches", "1");
  const std::string settings = folder.File("mine.kvps");
  std::ofstream(settings) << "[Current]\nShowSplashScreen=0\nHighlightMatches=0\nMainWidth=730\n"
                          << "MainHeight=380\nCurrentProject=" << last
                          << "\n[MIDI.out]\nName0=Ghost\n";

  Run({"/settings", settings}, [&](TGuiParts& parts) {
    EXPECT_EQ(parts.Splash, nullptr);
    ASSERT_TRUE(ProcessEventsUntil([&] { return parts.Start.SecondStartDone(); }));
    EXPECT_EQ(parts.Main.size(), QSize(730, 380));
    EXPECT_FALSE(parts.Main.HighlightOn());
    EXPECT_EQ(parts.Session.Controller().Engine()->Project().FileName, last);
    EXPECT_EQ(parts.Main.Recent().Files(), (std::vector<std::string>{last, recent}));
    // Whatever else is still queued does not start it again.
    QTest::qWait(50);
    EXPECT_EQ(TimesShown(kFailedGhost), 1u);
  });
}

// The keys go back to the settings file they came from, the window as it was before it closed.
TEST_F(WindowedStart, TheMainWindowsKeysGoBackToTheSettingsFile) {
  const std::string settings = folder.File("mine.kvps");
  std::ofstream(settings) << "[Current]\nShowSplashScreen=0\nHighlightMatches=0\nMainWidth=730\n"
                          << "MainHeight=380\n";
  options.SaveSettings = true;
  Run({"/settings", settings}, [](TGuiParts& parts) {
    ASSERT_TRUE(ProcessEventsUntil([&] { return parts.Start.SecondStartDone(); }));
  });
  const auto saved = OpenFileStore(settings);
  EXPECT_EQ(ReadInteger(*saved, "Current", "MainWidth", 0), 730);
  EXPECT_TRUE(ReadBool(*saved, "Current", "MainVisible", false));
  EXPECT_FALSE(ReadBool(*saved, "Current", "HighlightMatches", true));
  EXPECT_FALSE(OpenRegistryStore(WriteKeyPath(), false)->SectionExists("Current"));
}

// The splash holds the second start until it hides: here by a click, as its timer would.
TEST_F(WindowedStart, TheSplashHidingStartsTheSecondStart) {
  const std::string last = Project("last.kvpj");
  User("Current", "CurrentProject", last);
  Run({}, [&](TGuiParts& parts) {
    ASSERT_NE(parts.Splash, nullptr);
    EXPECT_TRUE(parts.Start.Started());
    EXPECT_FALSE(parts.Splash->Label().isEmpty());
    EXPECT_TRUE(parts.Splash->Label().startsWith(QLatin1Char('V')));
    if (parts.Splash->TimerRunning()) {
      EXPECT_FALSE(parts.Start.SecondStartDone());
      QTest::mouseClick(parts.Splash, Qt::LeftButton);
    }
    ASSERT_TRUE(ProcessEventsUntil([&] { return parts.Start.SecondStartDone(); }));
    EXPECT_FALSE(parts.Splash->isVisible());
    EXPECT_EQ(parts.Session.Controller().Engine()->Project().FileName, last);
  });
}

}  // namespace
}  // namespace korvane
