/*
 * Supplies copying and opening for the placeholder ports: Clone builds an object of the same name
 * and hands it the source through Assign, while DoOpen raises EMidiError for inputs and outputs
 * alike.
 */
#include "midi/dummy_midi_ports.h"

#include "midi/midi_errors.h"

namespace korvane {

namespace {

constexpr const char* kCannotOpenDummy = "Cannot open dummy MIDI device.";

}  // namespace

std::unique_ptr<TMidiDeviceBase> TDummyMidiIn::Clone() const {
  auto copy = std::make_unique<TDummyMidiIn>(Name);
  copy->Assign(*this);
  return copy;
}

void TDummyMidiIn::DoOpen() {
  throw EMidiError(kCannotOpenDummy);
}

std::unique_ptr<TMidiDeviceBase> TDummyMidiOut::Clone() const {
  auto copy = std::make_unique<TDummyMidiOut>(Name);
  copy->Assign(*this);
  return copy;
}

void TDummyMidiOut::DoOpen() {
  throw EMidiError(kCannotOpenDummy);
}

}  // namespace korvane
