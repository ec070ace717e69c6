/*
 * Holds the program's MIDI inputs and outputs as two indexed entry lists and moves messages
 * between them, the engine's hooks and MIDI Thru. An incoming message enters through the handler
 * that ConnectInput sets on an input port, passes through Receive to the hook, and may then go out
 * through the output aliases listed for that input. Sends, thru included, end in one of two loops,
 * over an alias list or over all outputs, and both skip entries that are not present. The main
 * thread changes entries, alias bindings, thru lists and hooks, while MIDI threads read them
 * through atomics, published versions or a reader object.
 */
#include "midi/midi_manager.h"

#include <limits>
#include <stdexcept>

#include "base/text_helpers.h"
#include "midi/midi_errors.h"
#include "midi/midi_router.h"
#include "midi/virtual_midi_ports.h"

namespace korvane {

namespace {

// The program's manager, and the system it runs on.
struct TInstance {
  // Declared before Manager because members are destroyed in reverse order: the manager keeps a
  // reference to this system and must go first, also when the program ends without
  // DestroyInstance.
  std::unique_ptr<TMidiSystem> System;
  std::unique_ptr<TMidiManager> Manager;
};

// The holder is built on first use, so it does not depend on the initialization order of statics
// in other source files.
TInstance& ProgramInstance() {
  static TInstance instance;
  return instance;
}

std::string_view Direction(bool isInput) {
  return isInput ? "IN" : "OUT";
}

// Gives the first index whose entry is of the wanted kind and matches the name, or -1. A virtual
// entry also matches by what its port currently displays, so it can be found although its stored
// name differs.
template <class TEntryList>
int FindIn(const TEntryList& entries, std::string_view name, bool isVirtual) {
  for (size_t i = 0; i < entries.Count(); ++i) {
    const TMMMidiDev& entry = *entries.Get(i);
    if (entry.IsVirtual != isVirtual) continue;
    if (SameText(entry.Name, name) ||
        (entry.IsVirtual && SameText(entry.GetPort().DisplayName(), name))) {
      return static_cast<int>(i);
    }
  }
  return -1;
}

template <class TEntryList>
int FindNamed(const TEntryList& entries, std::string_view name) {
  for (size_t i = 0; i < entries.Count(); ++i) {
    if (SameText(entries.Get(i)->Name, name)) return static_cast<int>(i);
  }
  return -1;
}

// Calls `send` with the port of every present output entry that the list's MIDI OUT aliases
// resolve to; true when any call did.
template <class TEntryList, class TSend>
bool SendThroughAliases(const TEntryList& outputs, const TMidiAliasList& aliases, TSend send) {
  bool sent = false;
  // Nothing removes duplicates: two aliases bound to the same output send the message to it twice.
  for (const TMidiAlias* alias : aliases.Items()) {
    if (alias->AliasType.load() != kAliasMidiOut) continue;
    // Read once into a local, because the main thread may rebind the alias between the range check
    // and the lookup. An unbound alias holds -1, which must not reach the cast to size_t.
    const int32_t index = alias->PortIndex.load();
    const TMMMidiOut* entry = index >= 0 ? outputs.Get(static_cast<size_t>(index)) : nullptr;
    // The |= on bool does not short-circuit, so the remaining ports still get the message after
    // one has accepted it.
    if (entry != nullptr && entry->Present.load()) sent |= send(*entry->SendPort());
  }
  return sent;
}

template <class TEntryList, class TSend>
bool SendThroughAll(const TEntryList& outputs, TSend send) {
  bool sent = false;
  // The count is taken once: an output appended while this send runs is first reached by the next
  // send.
  const size_t count = outputs.Count();
  for (size_t i = 0; i < count; ++i) {
    const TMMMidiOut* entry = outputs.Get(i);
    if (entry->Present.load()) sent |= send(*entry->SendPort());
  }
  return sent;
}

// Marks the virtual entries absent for the rescan that follows a new owner, and gives their
// virtual ports the owner: a port takes only its owner's bus ports.
template <class TPort, class TEntryList>
void ForgetVirtualPorts(const TEntryList& entries, std::string_view owner) {
  for (size_t i = 0; i < entries.Count(); ++i) {
    TMMMidiDev& entry = *entries.Get(i);
    if (!entry.IsVirtual) continue;
    // An entry whose port is of another class has no owner filter to set, but it is still marked
    // absent below.
    if (auto* port = dynamic_cast<TPort*>(&entry.GetPort())) port->SetOwnerFilter(owner);
    entry.Present = false;
  }
}

}  // namespace

TMidiManager::TMidiManager(TMidiSystem& system, TMidiManagerSetup setup)
    : system_(system),
      rescanTimer_(std::move(setup.RescanTimer)),
      virtualPorts_(setup.VirtualPorts),
      virtualOwner_(std::move(setup.VirtualOwner)) {
  // Publishes an empty set of hooks first. Hooks() dereferences the pointer unchecked, so a set
  // must exist before the scan can open an input that delivers messages.
  PublishHooks([](THooks&) {});
  Rescan(true, false);
  // Both listeners capture this manager, so their handles are kept and the destructor removes them
  // before anything else.
  aliasListener_ = TMidiAliasManager::Instance().AddChangeListener(
      [this](TMidiAliasManager&) { ResolveAliases(); });
  routerListener_ =
      TMidiRouter::Instance().AddChangeListener([this](TMidiRouter&) { UpdateThruLists(); });
}

TMidiManager::~TMidiManager() {
  TMidiAliasManager::Instance().RemoveChangeListener(aliasListener_);
  TMidiRouter::Instance().RemoveChangeListener(routerListener_);
  if (rescanTimer_) rescanTimer_->Stop();
  // Every input closed before the thru lists and hooks go; the entries then free their ports.
  for (size_t i = 0; i < inputs_.Count(); ++i)
    inputs_.Get(i)->GetPort().Close();
  for (size_t i = 0; i < outputs_.Count(); ++i)
    outputs_.Get(i)->GetPort().Close();
}

// Raises when a manager exists already, and the system passed in is then freed with the parameter.
// The system is stored before the manager is built, since the manager takes a reference to it.
TMidiManager& TMidiManager::CreateInstance(std::unique_ptr<TMidiSystem> system,
                                           TMidiManagerSetup setup) {
  TInstance& instance = ProgramInstance();
  if (instance.Manager) throw std::logic_error("The MIDI manager exists already.");
  instance.System = std::move(system);
  instance.Manager = std::make_unique<TMidiManager>(*instance.System, std::move(setup));
  return *instance.Manager;
}

TMidiManager& TMidiManager::Instance() {
  TInstance& instance = ProgramInstance();
  if (!instance.Manager) throw std::logic_error("The MIDI manager has not been created.");
  return *instance.Manager;
}

bool TMidiManager::HasInstance() {
  return ProgramInstance().Manager != nullptr;
}

void TMidiManager::DestroyInstance() {
  TInstance& instance = ProgramInstance();
  // The manager goes first because its destructor still closes ports that belong to the system.
  // With no instance both resets do nothing, and afterwards CreateInstance can be called again.
  instance.Manager.reset();
  instance.System.reset();
}

int TMidiManager::GetPortCount(bool isInput) {
  // May run a whole scan, which is why this getter is not const and belongs on the main thread.
  if (!scanned_) Rescan(true, false);
  return static_cast<int>(isInput ? inputs_.Count() : outputs_.Count());
}

TMMMidiDev* TMidiManager::GetEntry(int index, bool isInput) const {
  if (isInput) return GetInput(index);
  return GetOutput(index);
}

TMMMidiIn* TMidiManager::GetInput(int index) const {
  // The negative test comes before the cast, which would turn -1 into a huge unsigned index.
  return index < 0 ? nullptr : inputs_.Get(static_cast<size_t>(index));
}

TMMMidiOut* TMidiManager::GetOutput(int index) const {
  return index < 0 ? nullptr : outputs_.Get(static_cast<size_t>(index));
}

int TMidiManager::FindOrAddEntry(std::string_view name, bool isInput, bool create, bool isVirtual) {
  const int found = isInput ? FindIn(inputs_, name, isVirtual) : FindIn(outputs_, name, isVirtual);
  // An existing entry is returned whatever `create` says; an empty name never makes a new one.
  if (found >= 0 || !create || name.empty()) return found;
  // The list length before the append is the position the new entry will take, and the entry is
  // told that index. With kMaxEntries at 4096 the last index is 4095, and one more append gives
  // -1.
  const auto index = static_cast<int32_t>(isInput ? inputs_.Count() : outputs_.Count());
  const bool added =
      isInput
          ? inputs_.Append(std::make_unique<TMMMidiIn>(*this, isVirtual, std::string(name), index))
          : outputs_.Append(
                std::make_unique<TMMMidiOut>(*this, isVirtual, std::string(name), index));
  return added ? index : -1;
}

// Does not look at the kind, unlike FindOrAddEntry: when a virtual and a system entry share a
// name, the lower index wins.
int TMidiManager::FindEntry(std::string_view name, bool isInput) const {
  return isInput ? FindNamed(inputs_, name) : FindNamed(outputs_, name);
}

void TMidiManager::OpenPort(int index, bool isInput, bool raise) {
  TMMMidiDev* entry = EntryOrReport(index, isInput, raise);
  if (entry == nullptr) return;
  TMidiDeviceBase& port = entry->GetPort();
  if (port.DeviceID == TMidiDeviceBase::kNoDevice) {
    // No device stands behind the entry now, so the request is remembered instead of reported, and
    // a later rescan opens the port.
    entry->PendingOpen = true;
    return;
  }
  // The old text is moved out before it is cleared, so that a retry can compare. A device that
  // fails with the same text at each rescan is reported once; a different text is reported again.
  const std::string previousError = std::move(entry->LastError);
  const auto repeated = [&] { return retrying_ && entry->LastError == previousError; };
  try {
    entry->LastError.clear();
    port.Open();
    if (!port.IsOpen()) {
      entry->LastError = "Error: MIDI " + std::string(Direction(isInput)) + " device \"" +
                         entry->Name + "\" could not be opened.";
      // With `raise` this throws into the handler below, which stores the text with its "MIDI IN:
      // " or "MIDI OUT: " prefix and passes the exception on.
      if (!repeated()) ReportError(index, isInput, raise, entry->LastError);
      return;
    }
    // The cast relies on the entry having come from the input list. Starting follows the IsOpen
    // check, and PendingOpen is cleared only once both steps have worked, so a pending port that
    // fails stays pending.
    if (isInput) static_cast<TMidiInputBase&>(port).Start();
    entry->PendingOpen = false;
    Log(index, isInput, "Opened MIDI " + std::string(Direction(isInput)) + ": " + entry->Name);
  } catch (const std::exception& error) {
    // Caught as std::exception because input and feedback errors do not derive from EMidiError.
    // The bare throw below keeps their type for the caller.
    entry->LastError = error.what();
    // An input may have opened and then failed to start; closing it avoids leaving it open but
    // silent.
    if (isInput) port.Close();
    if (raise) throw;
    if (!repeated()) ReportError(index, isInput, false, error.what());
  }
}

void TMidiManager::ClosePort(int index, bool isInput, bool raise) {
  TMMMidiDev* entry = EntryOrReport(index, isInput, raise);
  if (entry == nullptr) return;
  TMidiDeviceBase& port = entry->GetPort();
  const std::string direction(Direction(isInput));
  try {
    if (port.IsOpen()) {
      Log(index, isInput, "Closing MIDI " + direction + ": " + entry->Name + " ...");
      if (isInput) static_cast<TMidiInputBase&>(port).Stop();
      port.Close();
      Log(index, isInput, "Closed MIDI " + direction + ": " + entry->Name);
    }
    // Cleared even when the port was not open, otherwise the next rescan would open a port the
    // user has just closed.
    entry->PendingOpen = false;
  } catch (const std::exception& error) {
    if (raise) throw;
    ReportError(index, isInput, false, error.what());
  }
}

// A failing port is reported and the loop goes on to the next. Pending marks are cleared too, so
// settings saved afterwards no longer contain the ports closed here; save them first.
void TMidiManager::CloseAllPorts() {
  for (size_t i = 0; i < inputs_.Count(); ++i)
    ClosePort(static_cast<int>(i), true, false);
  for (size_t i = 0; i < outputs_.Count(); ++i)
    ClosePort(static_cast<int>(i), false, false);
}

bool TMidiManager::SendToAllOutputs(uint32_t message) {
  return SendThroughAll(outputs_,
                        [message](TMidiOutputBase& port) { return port.SendShortMsg(message); });
}

bool TMidiManager::SendLongToAllOutputs(const uint8_t* data, int32_t length) {
  return SendThroughAll(
      outputs_, [data, length](TMidiOutputBase& port) { return port.SendLong(data, length); });
}

bool TMidiManager::SendToAliases(const TMidiAliasList& aliases, uint32_t message) {
  return SendThroughAliases(
      outputs_, aliases, [message](TMidiOutputBase& port) { return port.SendShortMsg(message); });
}

bool TMidiManager::SendLongToAliases(const TMidiAliasList& aliases, const uint8_t* data,
                                     int32_t length) {
  return SendThroughAliases(outputs_, aliases, [data, length](TMidiOutputBase& port) {
    return port.SendLong(data, length);
  });
}

bool TMidiManager::SendShort(const TMidiAliasList* aliases, uint32_t message) {
  // No list and an empty list differ: a null pointer means every present output, while an empty
  // list reaches none and gives false.
  return aliases != nullptr ? SendToAliases(*aliases, message) : SendToAllOutputs(message);
}

bool TMidiManager::SendLong(const TMidiAliasList* aliases, const uint8_t* data, size_t length) {
  // The ports take a signed 32-bit length. 2147483647 bytes still pass; one more would turn
  // negative in the cast and is refused here.
  if (length > static_cast<size_t>(std::numeric_limits<int32_t>::max())) return false;
  const auto count = static_cast<int32_t>(length);
  return aliases != nullptr ? SendLongToAliases(*aliases, data, count)
                            : SendLongToAllOutputs(data, count);
}

void TMidiManager::ResolveAliases() {
  for (size_t i = 0; i < inputs_.Count(); ++i)
    inputs_.Get(i)->BindAliases();
  for (size_t i = 0; i < outputs_.Count(); ++i)
    outputs_.Get(i)->BindAliases();
  // Each alias is stored once with its final index, so that a send running meanwhile never
  // finds a bound alias unbound for a moment. As entries are bound in index order, the last
  // entry of the device's name wins.
  TMidiAliasManager& aliases = TMidiAliasManager::Instance();
  for (int a = 0; a < aliases.AliasCount(); ++a) {
    TMidiAlias& alias = *aliases.Alias(a);
    const uint8_t type = alias.AliasType.load();
    // Aliases of other types keep whatever index they have.
    if (type != kAliasMidiIn && type != kAliasMidiOut) continue;
    int32_t index = -1;
    const size_t count = type == kAliasMidiIn ? inputs_.Count() : outputs_.Count();
    for (size_t i = 0; i < count; ++i) {
      const TMMMidiDev* entry = GetEntry(static_cast<int>(i), type == kAliasMidiIn);
      // No break, so a later match replaces an earlier one: with "Synth" at 0 and "synth" at 3 the
      // alias gets 3, whereas FindEntry gives 0. Absent entries can be bound as well; the sends
      // check Present themselves.
      if (SameText(alias.Device, entry->Name)) index = entry->Index;
    }
    if (alias.PortIndex.load() != index) alias.PortIndex.store(index);
  }
  // Runs after the bindings are stored, and also covers inputs added since the last rebuild, as
  // the list is sized by the current input count.
  UpdateThruLists();
}

void TMidiManager::UpdateThruLists() {
  thru_.Rebuild(TMidiRouter::Instance(), static_cast<int>(inputs_.Count()));
}

TMidiAliasList TMidiManager::ThruAliases(int inputIndex) const {
  // The reader must live until the result is built; the caller then holds its own list and no
  // reader.
  const TMidiThruLists::TReader reader(thru_);
  return reader.For(inputIndex);
}

void TMidiManager::SetVirtualOwner(std::string_view owner) {
  // An exact comparison, unlike the name lookups: a change of case alone counts as a new owner.
  if (owner == virtualOwner_) return;
  virtualOwner_ = owner;
  ForgetVirtualPorts<TVMidiInput>(inputs_, owner);
  ForgetVirtualPorts<TVMidiOutput>(outputs_, owner);
  // Forced, because the new owner's listing may show the same names as the old one. An unforced
  // rescan would see no change and leave the entries marked absent.
  Rescan(true, false);
}

void TMidiManager::SetOnMidiIn(TMidiInHook hook) {
  PublishHooks([&hook](THooks& hooks) { hooks.MidiIn = std::move(hook); });
}

void TMidiManager::SetOnSysexIn(TSysexInHook hook) {
  PublishHooks([&hook](THooks& hooks) { hooks.SysexIn = std::move(hook); });
}

void TMidiManager::SetOnThruSent(TThruSentHook hook) {
  PublishHooks([&hook](THooks& hooks) { hooks.ThruSent = std::move(hook); });
}

// Copies the current set, changes the copy and publishes it whole, so replacing one hook keeps the
// other two and an input thread never sees a half-written set. Old versions are kept because a
// message may still be using one, so memory grows a little with each replacement. Main thread
// only: two concurrent calls could lose a change.
void TMidiManager::PublishHooks(const std::function<void(THooks&)>& change) {
  const THooks* current = hooks_.load(std::memory_order_relaxed);
  auto next = current != nullptr ? std::make_unique<THooks>(*current) : std::make_unique<THooks>();
  change(*next);
  hooks_.store(next.get(), std::memory_order_release);
  hookVersions_.push_back(std::move(next));
}

// The handlers capture this manager and run on the port's input thread, so the port must be closed
// before the manager's members go, as the destructor does.
void TMidiManager::ConnectInput(TMidiInputBase& port) {
  port.SetDirectShortHandler([this](TMidiInputBase& sender, uint32_t message, bool& handled) {
    MidiShortIn(sender, message, handled);
  });
  port.SetDirectLongHandler([this](TMidiInputBase& sender, const uint8_t* data, int32_t length,
                                   bool& handled) { MidiLongIn(sender, data, length, handled); });
}

// The engine runs first, then MIDI Thru, on this thread: a message reaches the thru outputs
// after whatever the engine sent for it, and only when the engine did not swallow it.
template <class TRunHook, class TForward>
void TMidiManager::Receive(int32_t index, bool& handled, TRunHook runHook, TForward forward) {
  // Fetched once, so the engine's hook and ThruSent come from the same version even when hooks are
  // replaced in between.
  const THooks& hooks = Hooks();
  bool swallow = false;
  runHook(hooks, swallow);
  // Thru needs `handled` to be true and `swallow` false. If `handled` came in false and no hook
  // sets it, nothing is forwarded.
  if (handled && !swallow) {
    bool sent = false;
    {
      // The inner block ends the reader before ThruSent runs, so that hook does not prolong the
      // read of the thru lists.
      const TMidiThruLists::TReader reader(thru_);
      sent = forward(reader.For(index));
    }
    if (sent && hooks.ThruSent) hooks.ThruSent(*this);
  }
  // Set on every normal return, so the port sees the message as dealt with even when the engine
  // ignored it.
  handled = true;
}

void TMidiManager::MidiShortIn(TMidiInputBase& sender, uint32_t message, bool& handled) {
  const int32_t index = sender.PortIndex;
  Receive(
      index, handled,
      [&](const THooks& hooks, bool& swallow) {
        if (hooks.MidiIn) hooks.MidiIn(index, message, handled, swallow);
      },
      [&](const TMidiAliasList& thru) { return SendToAliases(thru, message); });
}

void TMidiManager::MidiLongIn(TMidiInputBase& sender, const uint8_t* data, int32_t length,
                              bool& handled) {
  const int32_t index = sender.PortIndex;
  Receive(
      index, handled,
      [&](const THooks& hooks, bool& swallow) {
        if (hooks.SysexIn) hooks.SysexIn(index, data, length, handled, swallow);
      },
      [&](const TMidiAliasList& thru) { return SendLongToAliases(thru, data, length); });
}

// The direction prefix is added only to the raised text. OnPortError gets the text as it is, and
// without a handler the error is dropped here.
void TMidiManager::ReportError(int32_t index, bool isInput, bool raise, const std::string& text) {
  if (raise) throw EMidiError("MIDI " + std::string(Direction(isInput)) + ": " + text);
  if (OnPortError) OnPortError(index, text);
}

TMMMidiDev* TMidiManager::EntryOrReport(int index, bool isInput, bool raise) {
  TMMMidiDev* entry = GetEntry(index, isInput);
  if (entry == nullptr) {
    // Reported with -1, since no entry belongs to the index; the number asked for appears in the
    // text. With `raise` this throws, so callers see a null result only when `raise` is false.
    ReportError(-1, isInput, raise,
                std::string("Internal error: illegal MIDI ") + (isInput ? "In" : "Out") +
                    " device ID: " + std::to_string(index));
  }
  return entry;
}

void TMidiManager::Log(int32_t index, bool isInput, const std::string& text) const {
  if (OnLog) OnLog(index, isInput, text);
}

}  // namespace korvane
