/*
 * Checks the description of a target window, which can be read from text, saved, and resolved to a
 * window handle. The text tests cover the stored form, the state tests cover when a target counts
 * as defined and when a new search is due. TargetWindowFind installs a fake window system with a
 * fixed stack of windows and runs searches against it. Handle and SearchAgain are the state that
 * links the calls: setters ask for a search, and Find either keeps a living handle or searches
 * again.
 */
#include "actions/target_window.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "base/errors.h"
#include "platform/fake/fake_window_system.h"

namespace korvane {
namespace {

std::string ReadError(std::string_view text, size_t position) {
  TTargetWindow target;
  try {
    target.LoadFromString(text, position);
  } catch (const EReadError& e) {
    return e.what();
  }
  // Also serves as the expected value for a text that is read without an exception.
  return "(read)";
}

TEST(TargetWindowText, ReadsAndWritesAtAPosition) {
  TTargetWindow target;
  // Positions count from 1, so 3 is the second T. The result is the number of characters read, not
  // the end position: 4 for TWnd, 2 for the mode, 4 for the empty title, 4 + 7 for the class, 21
  // in all.
  EXPECT_EQ(target.LoadFromString("|TTWnd0000000007Notepad|X", 3), 21u);
  EXPECT_EQ(target.MatchMode, TTargetWindow::kClassOnly);
  EXPECT_EQ(target.Title, "");
  EXPECT_EQ(target.WindowClass, "Notepad");
  EXPECT_EQ(target.SaveToString(), "TWnd0000000007Notepad");

  // The count 000A is hexadecimal for the ten characters of the title, and the class is empty: 4 +
  // 2 + 4 + 10 + 4 = 24.
  EXPECT_EQ(target.LoadFromString("TWnd05000Ax - Editor0000", 1), 24u);
  EXPECT_EQ(target.MatchMode, TTargetWindow::kTitleEnds);
  EXPECT_EQ(target.Title, "x - Editor");
  EXPECT_EQ(target.SaveToString(), "TWnd05000Ax - Editor0000");
}

TEST(TargetWindowText, RejectsMalformedText) {
  struct TCase {
    std::string text;
    size_t position;
    std::string error;
  };
  // Fourteen characters are the least that can be read, counted from the position. A shorter rest,
  // another prefix or a mode above 05 gives the first message; a count that is not hexadecimal or
  // exceeds the remaining text gives the second.
  const TCase cases[] = {
      {"TWnd0000000000", 1, "(read)"},
      {"TWnd000000000", 1, "Wrong format for target window"},
      {"xxTWnd000000000", 3, "Wrong format for target window"},
      {"TWnd0000000000", 20, "Wrong format for target window"},
      {"Twnd0000000000", 1, "Wrong format for target window"},
      {"TWnd0600000000", 1, "Wrong format for target window"},
      {"TWndZZ00000000", 1, "Wrong format for target window"},
      {"TWnd0000050000", 1, "Wrong string format"},
      {"TWnd000001x0005ab", 1, "Wrong string format"},
      {"TWnd00000G00000000", 1, "Wrong string format"},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(ReadError(c.text, c.position), c.error) << c.text;
}

TEST(TargetWindowState, IsDefinedByClassTitleOrAKeptHandle) {
  struct TCase {
    uint8_t mode;
    std::string title;
    std::string windowClass;
    TWindowHandle handle;
    bool defined;
  };
  // Mode 0 needs a class or a handle, since a title alone is not used there. Mode 1 is the
  // exception for handles: handle 7 without title and class is not defined, but with a title it
  // is.
  const TCase cases[] = {
      {0, "", "", 0, false},     {0, "Title", "", 0, false}, {0, "", "Cls", 0, true},
      {2, "Title", "", 0, true}, {3, "", "", 0, false},      {0, "", "", 7, true},
      {1, "", "", 7, false},     {1, "Title", "", 7, true},  {5, "", "", 7, true},
  };
  for (const TCase& c : cases) {
    TTargetWindow target;
    // The fields are set directly, because a setter would change SearchAgain and a new mode would
    // drop the handle.
    target.MatchMode = c.mode;
    target.Title = c.title;
    target.WindowClass = c.windowClass;
    target.Handle = c.handle;
    EXPECT_EQ(target.IsDefined(), c.defined)
        << int(c.mode) << " '" << c.title << "' '" << c.windowClass << "' " << c.handle;
  }
}

TEST(TargetWindowState, SettersAskForANewSearch) {
  TTargetWindow target;
  target.Handle = 7;
  target.SetMatchMode(TTargetWindow::kClassOnly);
  EXPECT_EQ(target.Handle, 7u) << "the same mode keeps the handle";
  EXPECT_FALSE(target.SearchAgain);
  // Only a real change of mode clears the handle and asks for a search.
  target.SetMatchMode(TTargetWindow::kTitleContains);
  EXPECT_EQ(target.Handle, 0u);
  EXPECT_TRUE(target.SearchAgain);

  target.Handle = 7;
  target.SearchAgain = false;
  // Title and class keep the old handle and just raise SearchAgain, so it is the flag, not the
  // handle, that tells Find to search.
  target.SetTitle("x");
  EXPECT_TRUE(target.SearchAgain);
  target.SearchAgain = false;
  target.SetWindowClass("y");
  EXPECT_TRUE(target.SearchAgain);
  EXPECT_EQ(target.Handle, 7u);

  TTargetWindow copy;
  // Assign also carries Handle and SearchAgain, which the saved text does not contain.
  copy.Assign(target);
  EXPECT_EQ(copy.Handle, 7u);
  EXPECT_EQ(copy.SaveToString(), target.SaveToString());
  EXPECT_TRUE(copy.SearchAgain);

  copy.Clear();
  EXPECT_EQ(copy.SaveToString(), "TWnd0000000000");
  EXPECT_EQ(copy.Handle, 0u);
  EXPECT_FALSE(copy.SearchAgain);
}

// A desktop, topmost first.
class TargetWindowFind : public ::testing::Test {
 protected:
  TargetWindowFind() {
    // Find reaches the windows through this global setting. The destructor resets it before the
    // member windows is destroyed, so no pointer to a dead object stays behind.
    SetWindowSystem(&windows);
    plus = windows.AddWindow("NotepadPlus", "Untitled - Notepad Plus");
    notepad = windows.AddWindow("Notepad", "Untitled - Notepad");
    editor = windows.AddWindow("Editor", "Notes.txt - Editor");
    untitled = windows.AddWindow("Notepad", "");
  }
  ~TargetWindowFind() override { SetWindowSystem(nullptr); }

  // Uses a fresh target for each search, so no handle is carried over from an earlier one. Zero
  // stands for not found.
  TWindowHandle Find(uint8_t mode, std::string_view title, std::string_view windowClass) {
    TTargetWindow target;
    target.SetMatchMode(mode);
    target.SetTitle(title);
    target.SetWindowClass(windowClass);
    return target.Find() ? target.Handle : 0;
  }

  TFakeWindowSystem windows;
  TWindowHandle plus;
  TWindowHandle notepad;
  TWindowHandle editor;
  TWindowHandle untitled;
};

TEST_F(TargetWindowFind, ClassAndWholeTitleIgnoreLetterCase) {
  EXPECT_EQ(Find(0, "", "Notepad"), notepad);
  EXPECT_EQ(Find(0, "", "NOTEPAD"), notepad);
  // Mode 0 looks at the class alone; the title does not have to fit.
  EXPECT_EQ(Find(0, "ignored", "Editor"), editor);
  EXPECT_EQ(Find(0, "", "Note"), 0u) << "a class prefix is not the class";
  EXPECT_EQ(Find(2, "untitled - notepad", ""), notepad);
  EXPECT_EQ(Find(2, "Untitled - Notepad", "notepadplus"), 0u);
  EXPECT_EQ(Find(2, "Untitled", ""), 0u);
  // In mode 2 an empty title is a condition of its own: the window must have no title, so notepad
  // is passed over although its class fits.
  EXPECT_EQ(Find(2, "", "Notepad"), untitled);
}

TEST_F(TargetWindowFind, PartsOfTheTitleMatchWithCaseAndClassPrefix) {
  struct TCase {
    uint8_t mode;
    std::string title;
    std::string windowClass;
    TWindowHandle* expected;
  };
  TWindowHandle none = 0;
  // The first fitting window from the top wins, so plus comes before notepad wherever both fit.
  // The class works as a prefix here: Notepad fits NotepadPlus, but not the other way round. An
  // empty title in mode 3 fits every window that the class allows.
  const TCase cases[] = {
      {3, "Untitled", "Notepad", &plus},
      {3, "untitled", "Notepad", &none},
      {3, "Untitled", "notepad", &none},
      {3, "Untitled", "NotepadPlus", &plus},
      {3, "Untitled", "NotepadPlusPlus", &none},
      {3, "- Notepad", "", &plus},
      {3, "Notes", "", &editor},
      {3, "", "Notepad", &plus},
      {3, "", "Editor", &editor},
      {4, "Untitled - Notepad", "", &plus},
      {4, "Notes", "", &editor},
      {4, "notes", "", &none},
      {4, "Editor", "", &none},
      {5, "- Notepad", "", &notepad},
      {5, "Editor", "", &editor},
      {5, "editor", "", &none},
      {5, "Untitled", "", &none},
      // A title longer than every window title is never found.
      {3, "Untitled - Notepad Plus and more", "", &none},
      {4, "Untitled - Notepad Plus and more", "", &none},
      {5, "xx Untitled - Notepad Plus", "", &none},
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(Find(c.mode, c.title, c.windowClass), *c.expected)
        << "mode " << int(c.mode) << " title '" << c.title << "' class '" << c.windowClass << "'";
  }
}

TEST_F(TargetWindowFind, NothingToSearchByFindsNothing) {
  EXPECT_EQ(Find(0, "Untitled - Notepad", ""), 0u);
  EXPECT_EQ(Find(3, "", ""), 0u);
  // A target without anything to search by must be turned down before the windows are enumerated.
  EXPECT_EQ(windows.EnumerationCount(), 0);
  SetWindowSystem(nullptr);
  EXPECT_EQ(Find(0, "", "Notepad"), 0u);
}

TEST_F(TargetWindowFind, KeepsTheHandleWhileTheWindowLives) {
  TTargetWindow target;
  target.SetMatchMode(TTargetWindow::kTitleContains);
  target.SetTitle("Notes");
  ASSERT_TRUE(target.Find());
  EXPECT_EQ(target.Handle, editor);
  EXPECT_FALSE(target.SearchAgain);
  // Noted after the first search, so the check below proves that a kept handle needs no further
  // enumeration.
  const int searches = windows.EnumerationCount();

  windows.SetTitle(editor, "Other - Editor");
  EXPECT_TRUE(target.Find()) << "a kept handle outlives a title change";
  EXPECT_EQ(target.Handle, editor);
  EXPECT_EQ(windows.EnumerationCount(), searches);

  // Once the window is gone, Find searches, fails, clears the handle and leaves SearchAgain set,
  // so a later call can pick up a new window.
  windows.RemoveWindow(editor);
  EXPECT_FALSE(target.Find());
  EXPECT_TRUE(target.SearchAgain);
  EXPECT_EQ(target.Handle, 0u);

  const TWindowHandle again = windows.AddWindow("Editor", "Notes 2");
  EXPECT_TRUE(target.Find());
  EXPECT_EQ(target.Handle, again);
}

TEST_F(TargetWindowFind, ASearchAskedForReplacesALivingHandle) {
  TTargetWindow target;
  target.SetWindowClass("Editor");
  ASSERT_TRUE(target.Find());
  EXPECT_EQ(target.Handle, editor);
  // The editor window still lives, but the setter has raised SearchAgain, which takes precedence
  // over the kept handle.
  target.SetWindowClass("Notepad");
  ASSERT_TRUE(target.Find());
  EXPECT_EQ(target.Handle, notepad);
}

TEST_F(TargetWindowFind, AHandleModeTargetIsOnlyTheHandleGiven) {
  TTargetWindow target;
  // Title and class would fit the editor window, yet mode 1 does not search by them.
  ASSERT_EQ(target.LoadFromString("TWnd010005Notes0006Editor", 1), 25u);
  EXPECT_FALSE(target.Find()) << "no handle is stored, so a read target is never found";
  // The handle decides alone: it belongs to a Notepad window although the target names Editor.
  target.Handle = notepad;
  EXPECT_TRUE(target.Find());
  windows.RemoveWindow(notepad);
  EXPECT_FALSE(target.Find());
}

TEST_F(TargetWindowFind, GetHandleNamesWhatWasNotFound) {
  struct TCase {
    uint8_t mode;
    std::string title;
    std::string windowClass;
    std::string error;
  };
  // The title is named in the message only where the mode searches by it and it is not empty;
  // class and handle modes get the general wording.
  const TCase cases[] = {
      {0, "", "Missing", "Could not find target window"},
      {1, "Gone", "", "Could not find target window"},
      {3, "", "Missing", "Could not find target window"},
      {3, "Gone", "", "Could not find window \"Gone\""},
      {2, "Gone", "Notepad", "Could not find window \"Gone\""},
  };
  for (const TCase& c : cases) {
    TTargetWindow target;
    target.SetMatchMode(c.mode);
    target.SetTitle(c.title);
    target.SetWindowClass(c.windowClass);
    try {
      target.GetHandle();
      // Reached only when GetHandle returns instead of throwing, which would otherwise pass
      // unnoticed.
      ADD_FAILURE() << "found " << c.error;
    } catch (const ETargetWindowError& e) {
      EXPECT_EQ(e.what(), c.error);
    }
  }
  TTargetWindow found;
  found.SetWindowClass("Editor");
  EXPECT_EQ(found.GetHandle(), editor);
}

}  // namespace
}  // namespace korvane
