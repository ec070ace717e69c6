/*
 * Builds the lamp grid from a constant table. Each row of the table yields a cell with a lamp and
 * its caption, and the lamp is then filed under its activity bit in two arrays, one for the
 * monitor and one for Lamp.
 */
#include "ui/monitor/event_monitor_panel.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>

#include "ui/monitor/activity_lamp.h"

namespace korvane {
namespace {

struct TLampPlace {
  // Indexes lamps_ and controls_ directly, so it must be unique and below TActivityLamps::kCount.
  // Bits 9 and 11 have no row, and their lamps_ entries stay null.
  int Bit;
  const char* Name;
  const char* Caption;
  int Row;
  int Column;
};

// Two rows; the columns line up the lamps that stand one above the other.
constexpr TLampPlace kPlaces[] = {
    {1, "ICMidiIn", "MIDI In", 0, 0},          {3, "ICMTC", "MIDI Time Code", 0, 2},
    {0, "ICTranslating", "Translating", 0, 3}, {2, "ICMidiOut", "MIDI Out", 0, 4},
    {10, "ICMouseOut", "Mouse Out", 0, 5},     {7, "ICKeyIn", "Key In", 1, 0},
    {5, "ICTimerIn", "Timer In", 1, 1},        {4, "ICAS", "Active Sensing", 1, 2},
    {12, "ICRouterOut", "Router Out", 1, 4},   {8, "ICKeyOut", "Key Out", 1, 5},
    {6, "ICTimerOut", "Timer Out", 1, 6},
};

}  // namespace

TEventMonitorPanel::TEventMonitorPanel(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("EventMonitor"));
  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(8, 4, 8, 4);
  grid->setHorizontalSpacing(16);
  grid->setVerticalSpacing(2);
  for (const TLampPlace& place : kPlaces) {
    auto* cell = new QWidget(this);
    auto* row = new QHBoxLayout(cell);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(5);
    auto* lamp = new TLampWidget(cell);
    lamp->setObjectName(QString::fromLatin1(place.Name));
    auto* caption = new QLabel(tr(place.Caption), cell);
    row->addWidget(lamp);
    row->addWidget(caption);
    row->addStretch(1);
    grid->addWidget(cell, place.Row, place.Column);
    lamps_[place.Bit] = lamp;
    controls_[place.Bit] = lamp;
  }
  // Column 7 lies just past the last lamp column, 6, and takes the spare width, which keeps the
  // lamps together on the left.
  grid->setColumnStretch(7, 1);
}

TLampWidget* TEventMonitorPanel::Lamp(int bit) const {
  return bit >= 0 && bit < TActivityLamps::kCount ? lamps_[bit] : nullptr;
}

}  // namespace korvane
