#pragma once

#include <QWidget>
#include <array>

#include "midi/show_events.h"

namespace korvane {

class TLampWidget;

// The event monitor panel of the main window: eleven lamps with their captions in two rows,
// given to the event monitor (TShowEvents) in the order of the activity bits. The monitor and
// its switching on and off are the owner's.
class TEventMonitorPanel final : public QWidget {
  Q_OBJECT

 public:
  explicit TEventMonitorPanel(QWidget* parent = nullptr);

  // In the order of the activity bits; none where a bit has no lamp.
  const TShowEvents::TControls& Controls() const { return controls_; }
  // The lamp of an activity bit; none where the bit has no lamp.
  TLampWidget* Lamp(int bit) const;

 private:
  TShowEvents::TControls controls_{};
  std::array<TLampWidget*, TActivityLamps::kCount> lamps_{};
};

}  // namespace korvane
