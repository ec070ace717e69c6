#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/midi_system.h"

namespace korvane::test {

// A system with fixed device names whose open inputs expose the handlers the port gave them,
// so that a test can deliver what no real back end produces (an empty system exclusive
// message), and whose opens can be made to fail.
class TScriptedMidiSystem final : public TMidiSystem {
 public:
  std::vector<std::string> Inputs;
  std::vector<std::string> Outputs;
  // Handlers of the last opened input.
  TMidiInputHandlers Handlers;
  // The next open throws this, when set.
  std::unique_ptr<EMidiSystemError> Failure;

  std::string_view BackendName() const override { return "scripted"; }
  void ScanDevices() override {}
  int DeviceCount(TMidiDirection direction) const override {
    return static_cast<int>(Names(direction).size());
  }
  std::string DeviceName(TMidiDirection direction, int index) const override {
    const auto& names = Names(direction);
    return index >= 0 && index < static_cast<int>(names.size()) ? names[index] : std::string();
  }
  std::unique_ptr<TMidiInputConnection> OpenInput(int, TMidiInputHandlers handlers) override {
    ThrowIfFailing();
    Handlers = std::move(handlers);
    return std::make_unique<TInput>();
  }
  std::unique_ptr<TMidiOutputConnection> OpenOutput(int) override {
    ThrowIfFailing();
    return nullptr;
  }
  void SetDevicesChangedHandler(std::function<void()>) override {}
  bool PollDevices() override { return false; }

 private:
  class TInput final : public TMidiInputConnection {
   public:
    void Start() override { started_ = true; }
    void Stop() override { started_ = false; }
    bool IsStarted() const override { return started_; }
    void Close() override {}

   private:
    bool started_ = false;
  };

  const std::vector<std::string>& Names(TMidiDirection direction) const {
    return direction == TMidiDirection::Input ? Inputs : Outputs;
  }
  void ThrowIfFailing() {
    if (Failure) {
      const EMidiSystemError failure = *Failure;
      Failure.reset();
      throw failure;
    }
  }
};

}  // namespace korvane::test
