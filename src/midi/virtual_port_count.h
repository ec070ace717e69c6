#pragma once

#include <iosfwd>
#include <string>
#include <string_view>

#include "platform/virtual_bus.h"

namespace korvane {

class TMidiManager;

// The questions and error boxes of adding and removing virtual ports. Main thread.
class TVirtualPortMessages {
 public:
  virtual ~TVirtualPortMessages() = default;
  // A warning with OK and Cancel whose buttons wait a moment before they take clicks; true
  // for OK.
  virtual bool WarnOkCancel(const std::string& text) = 0;
  // An error box with OK and Cancel; true for OK.
  virtual bool ErrorOkCancel(const std::string& text) = 0;
  // An error box with OK.
  virtual void Error(const std::string& text) = 0;
};

// Answers without asking, as a run without a user would: every text goes to `out`, every
// question is answered OK.
class TNonInteractiveVirtualPortMessages final : public TVirtualPortMessages {
 public:
  explicit TNonInteractiveVirtualPortMessages(std::ostream& out) : out_(out) {}
  bool WarnOkCancel(const std::string& text) override;
  bool ErrorOkCancel(const std::string& text) override;
  void Error(const std::string& text) override;

 private:
  std::ostream& out_;
};

// Shown when ports are to be added and there is no bus to add them to.
inline constexpr const char* kBusDriverMissingText =
    "Error: Virtual MIDI bus driver not installed.\r\nPlease run the installation program again "
    "to add virtual MIDI ports.";

// The bus driver is installed, or its installation file is at hand.
bool IsBusAvailable(TVirtualBus& bus);

// Adds or removes bus ports until the owner has `count` virtual port pairs; the manager's
// entries of removed ports are closed first (`manager` may be null). 1 when done or nothing
// was to do, 2 when cancelled or failed; ports already added or removed stay so.
int SetVirtualPortCount(TVirtualBus& bus, TMidiManager* manager, TVirtualPortMessages& messages,
                        std::string_view owner, std::string_view baseName, int count,
                        bool interactive, bool numbered);

}  // namespace korvane
