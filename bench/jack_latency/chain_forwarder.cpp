#include <stdexcept>
#include <string>

#include "base/main_thread.h"
#include "engine/action_registry.h"
#include "engine/engine_midi_wiring.h"
#include "engine/trans_engine.h"
#include "engine/trans_list.h"
#include "forwarder.h"
#include "midi/aliases_and_routes.h"
#include "midi/midi_manager.h"
#include "platform/jack/jack_midi_system.h"

namespace korvane::bench {

namespace {

// The whole road of a message in the program: the JACK back end, the MIDI manager's input
// entry, the engine's walk of a one-entry project that maps 90 pp qq to B0 pp qq and sends to
// every open output, the manager's output entry, and JACK again.
class TKorvaneChain final : public TForwarder {
 public:
  TKorvaneChain() : midi_("korvane-bench"), ports_(midi_), engine_(mainLoop_) {
    RegisterEngineActions();
    ConnectEngineToPorts(engine_, ports_);
    TTransList& preset = engine_.Project().NewPreset();
    preset.Active = true;
    TEntryRef entry = TEntryRef::Make("MID190ppqq", nullptr, "", "MID1B0ppqq");
    entry->Name = "note to controller";
    if (preset.Add(entry) < 0) throw std::runtime_error("the project takes no entry");
  }
  ~TKorvaneChain() override {
    DisconnectEngineFromPorts(ports_);
    ports_.CloseAllPorts();
  }

  std::string_view Name() const override { return "korvane-chain"; }

  void Connect(const std::string& source, const std::string& destination) override {
    ports_.Rescan(true, false);
    Open(source, true);
    Open(destination, false);
  }

 private:
  void Open(const std::string& device, bool isInput) {
    const int index = ports_.FindEntry(device, isInput);
    if (index < 0) throw std::runtime_error("no port entry for " + device);
    ports_.OpenPort(index, isInput, true);
  }

  TAliasesAndRoutes aliasesAndRoutes_;
  TMainThreadLoop mainLoop_;
  TJackMidiSystem midi_;
  TMidiManager ports_;
  TTransEngine engine_;
};

}  // namespace

std::unique_ptr<TForwarder> CreateKorvaneChain() {
  return std::make_unique<TKorvaneChain>();
}

}  // namespace korvane::bench
