/*
 * Keeps a project's ordered presets with its default ports, descriptive texts and file name, and
 * turns changes to them into notifications. Edits to the preset list run under a project lock
 * supplied as callbacks, and the list notification follows once the edit's own guard is released.
 * A new preset is wired to the project, then published into the list; from then on its changes
 * come back through OnChange. Project, list and preset notifications all pass one update counter,
 * which holds them back during a batch.
 */
#include "engine/preset_handler.h"

#include <algorithm>
#include <mutex>
#include <utility>

#include "engine/move_element.h"
#include "engine/timer_action.h"
#include "engine/translate_params.h"
#include "midi/midi_router.h"

namespace korvane {

namespace {

// Holds the project lock for a scope; an absent callback makes that half a no-op. Guards nest on
// one thread, as when AddPreset reaches Publish or Clear calls DetachAll, so the supplied lock
// must be re-entrant.
class TProjectGuard {
 public:
  explicit TProjectGuard(TPresetHandler& project) : project_(project) {
    if (project_.LockProject) project_.LockProject();
  }
  ~TProjectGuard() {
    if (project_.UnlockProject) project_.UnlockProject();
  }
  TProjectGuard(const TProjectGuard&) = delete;
  TProjectGuard& operator=(const TProjectGuard&) = delete;

 private:
  TPresetHandler& project_;
};

}  // namespace

TPresetHandler::TPresetHandler(TGlobalTranslateParams& context, TEngineCallbacks callbacks)
    : Context(context),
      LockProject(std::move(callbacks.LockProject)),
      UnlockProject(std::move(callbacks.UnlockProject)),
      OnPresetActivation(std::move(callbacks.OnPresetActivation)),
      OnProjectStarted(std::move(callbacks.OnProjectStarted)) {
  routerListener_ = TMidiRouter::Instance().AddChangeListener(
      [this](TMidiRouter&) { NotifyProjectChanged(true); });
  timerNameHook_ = AddTimerNameHook([this](const TTransTimerAction&, const std::string& name,
                                           int32_t id) { AddTimerName(name, id); });
}

// The three callbacks are emptied first so that Clear does not call them during destruction. The
// timer hook and the router listener capture this, so both must be removed before the object is
// gone.
TPresetHandler::~TPresetHandler() {
  OnProjectChanged = nullptr;
  OnPresetListChanged = nullptr;
  OnPresetChanged = nullptr;
  Clear();
  RemoveTimerNameHook(timerNameHook_);
  TMidiRouter::Instance().RemoveChangeListener(routerListener_);
}

TTransList* TPresetHandler::Get(int index) const {
  return index >= 0 && index < Count() ? presets_[index].get() : nullptr;
}

int TPresetHandler::IndexOf(const TTransList* preset) const {
  for (int i = 0; i < Count(); ++i) {
    if (presets_[i].get() == preset) return i;
  }
  return -1;
}

int TPresetHandler::FindPreset(std::string_view name) const {
  for (int i = 0; i < Count(); ++i) {
    if (presets_[i]->NameEquals(name)) return i;
  }
  return -1;
}

TTransList& TPresetHandler::NewPreset() {
  std::shared_ptr<TTransList> preset = MakeUnpublishedPreset();
  TTransList& result = *preset;
  Publish({std::move(preset)});
  return result;
}

std::shared_ptr<TTransList> TPresetHandler::MakeUnpublishedPreset() {
  std::shared_ptr<TTransList> preset = std::make_shared<TLockableTransList>();
  Wire(*preset);
  // Not in the project yet: activating it reaches nobody.
  preset->Project = nullptr;
  return preset;
}

void TPresetHandler::Publish(std::vector<std::shared_ptr<TTransList>> presets) {
  for (auto& preset : presets)
    preset->Project = this;
  TProjectGuard guard(*this);
  if (presets_.empty()) {
    presets_.swap(presets);
    return;
  }
  presets_.insert(presets_.end(), std::make_move_iterator(presets.begin()),
                  std::make_move_iterator(presets.end()));
}

bool TPresetHandler::AddPreset(const std::string& name) {
  {
    TProjectGuard guard(*this);
    if (FindPreset(name) >= 0) return false;
    NewPreset().Name = name;
  }
  NotifyPresetListChanged();
  return true;
}

TTransList* TPresetHandler::AddCopyOfPreset(const TTransList& source) {
  TTransList* copy = nullptr;
  {
    TProjectGuard guard(*this);
    copy = &NewPreset();
    copy->Assign(source);
    // The source may come from another project.
    Wire(*copy);
  }
  NotifyPresetListChanged();
  return copy;
}

bool TPresetHandler::DeletePreset(int index) {
  std::shared_ptr<TTransList> removed;
  {
    TProjectGuard guard(*this);
    if (Get(index) == nullptr) return false;
    // The local pointer keeps the preset alive past the guard, so if this was the last reference
    // the destructor runs after this guard is released.
    removed = std::move(presets_[index]);
    presets_.erase(presets_.begin() + index);
  }
  removed.reset();
  NotifyPresetListChanged();
  return true;
}

bool TPresetHandler::MovePreset(int from, int to, bool notify) {
  {
    TProjectGuard guard(*this);
    // Must precede the clamps, whose upper bound would be -1 for an empty list. With four presets
    // a position of 9 becomes 3.
    if (presets_.empty()) return false;
    from = std::clamp(from, 0, Count() - 1);
    to = std::clamp(to, 0, Count() - 1);
    if (from == to) return false;
    MoveElement(presets_, from, to);
  }
  if (notify) NotifyPresetListChanged();
  return true;
}

// Activates the chosen preset and deactivates the others that are not marked PresetSwitchIgnore.
// The loop runs before the index is checked, so -1 and an out-of-range index both deactivate the
// switchable presets; -1 counts as success, the other is reported as an error.
bool TPresetHandler::SelectPreset(int index, const TErrorCallback& onError) {
  bool wasAlwaysActive = SelectedAlwaysActive;
  for (int i = 0; i < Count(); ++i) {
    TTransList& preset = *presets_[i];
    if (i == index) {
      SelectedAlwaysActive = preset.PresetSwitchIgnore;
      // The preset is active already, so there is no state to switch; Changed is called instead.
      if (preset.PresetSwitchIgnore && preset.Active) {
        preset.Changed();
      } else {
        preset.SetActive(true);
      }
    } else if (!preset.PresetSwitchIgnore) {
      preset.SetActive(false);
    }
  }
  if (index == -1) {
    if (wasAlwaysActive) {
      SelectedAlwaysActive = false;
      NotifyPresetChanged(nullptr);
    }
    return true;
  }
  if (Get(index) == nullptr) {
    if (onError) onError("Preset index " + std::to_string(index) + " out of bounds.");
    return false;
  }
  return true;
}

bool TPresetHandler::SelectPresetByName(std::string_view name, const TErrorCallback& onError) {
  int index = FindPreset(name);
  if (index < 0) {
    if (onError) onError("Preset \"" + std::string(name) + "\" not found.");
    return false;
  }
  return SelectPreset(index, onError);
}

void TPresetHandler::NextPreset() {
  SwitchPreset(1);
}

void TPresetHandler::PreviousPreset() {
  SwitchPreset(-1);
}

// Walks twice round (plus one) in the given direction: the switchable preset met after the
// first active switchable one is the result; with none active, the first switchable one.
void TPresetHandler::SwitchPreset(int step) {
  int count = Count();
  if (count == 0) return;
  int first = -1;
  int result = -1;
  bool foundActive = false;
  int i = step > 0 ? 0 : count - 1;
  // Adding count keeps the remainder non-negative when stepping back: from 0 of three, (0 - 1 + 3)
  // % 3 is 2. With three switchable presets, only 2 active and step 1, the walk sees 0, 1, 2 and
  // then 0, which is the result. A lone switchable preset that is active is met again a round
  // later and selected again.
  for (int n = 0; n < 2 * count + 1; ++n, i = (i + step + count) % count) {
    const TTransList& preset = *presets_[i];
    if (preset.PresetSwitchIgnore) continue;
    if (first < 0) first = i;
    if (foundActive) {
      result = i;
      break;
    }
    if (preset.Active) foundActive = true;
  }
  if (result < 0) result = first;
  if (result >= 0) SelectPreset(result, nullptr);
}

// Kinds 0 and 1 step to the next or previous preset; 2 and 3 select, 4 and 5 activate, 6 and 7
// deactivate, the even kind by name and the odd one by index. Other kinds are ignored.
void TPresetHandler::PresetCommand(int kind, int index, const std::string& name) {
  if (kind == 0) return NextPreset();
  if (kind == 1) return PreviousPreset();
  if (kind < 2 || kind > 7) return;
  bool byName = kind % 2 == 0;
  if (byName) index = FindPreset(name);
  if (Get(index) == nullptr) {
    if (Context.IsLogging()) {
      Context.Log(byName ? "Cannot find preset named \"" + name + "\""
                         : "Cannot find preset with index " + std::to_string(index));
    }
    return;
  }
  if (kind <= 3) {
    SelectPreset(index, nullptr);
  } else {
    presets_[index]->SetActive(kind <= 5);
  }
}

void TPresetHandler::SetAuthor(std::string text) {
  SetProperty(Author, std::move(text));
}

void TPresetHandler::SetAuthorContact(std::string text) {
  SetProperty(AuthorContact, std::move(text));
}

void TPresetHandler::SetComments(std::string text) {
  SetProperty(Comments, std::move(text));
}

void TPresetHandler::SetFileName(std::string fileName) {
  FileName = std::move(fileName);
  NotifyProjectChanged(false);
}

void TPresetHandler::SetDefaultInPorts(const TMidiAliasList& ports) {
  SetPorts(DefaultInPorts, ports);
}

void TPresetHandler::SetDefaultOutPorts(const TMidiAliasList& ports) {
  SetPorts(DefaultOutPorts, ports);
}

// True when the project has both lists, or when every preset has both of its own; without presets
// the second test holds trivially.
bool TPresetHandler::HasDefaultPorts() const {
  if (!DefaultInPorts.Empty() && !DefaultOutPorts.Empty()) return true;
  return std::all_of(presets_.begin(), presets_.end(), [](const auto& preset) {
    return !preset->DefaultInPorts.Empty() && !preset->DefaultOutPorts.Empty();
  });
}

void TPresetHandler::Clear() {
  std::vector<std::shared_ptr<TTransList>> old;
  {
    TProjectGuard guard(*this);
    old = DetachAll();
    timerNames_.clear();
  }
  // Destroyed outside the lock: a large project takes a while, and walks wait for none of it.
  const bool hadPresets = !old.empty();
  old.clear();
  if (hadPresets) {
    NotifyProjectChanged(false);
    NotifyPresetListChanged();
  }
}

std::vector<std::shared_ptr<TTransList>> TPresetHandler::DetachAll() {
  TProjectGuard guard(*this);
  std::vector<std::shared_ptr<TTransList>> old;
  old.swap(presets_);
  // Also without presets: a project closed must not keep the file it came from, or the next
  // save would overwrite that file with another project.
  if (!old.empty() || !FileName.empty()) SetFileName({});
  for (auto& preset : old) {
    // Unhooked first, so that deactivating a detached preset is not reported as a change in this
    // project.
    preset->OnChange = nullptr;
    preset->SetActive(false);
  }
  // Routes belong to the project: the next project must not forward through this one's.
  TMidiRouter::Instance().ClearRoutes();
  Author.clear();
  AuthorContact.clear();
  Comments.clear();
  DefaultInPorts.Clear();
  DefaultOutPorts.Clear();
  return old;
}

// Timers are stopped and globals cleared before the start and activation callbacks run, so these
// do not see values of the previous run. Active is read as the loop reaches each preset, so a
// callback that switches presets affects the later ones.
void TPresetHandler::Start() {
  if (StopTimers) StopTimers();
  Context.Globals.Clear();
  if (OnProjectStarted) OnProjectStarted();
  if (!OnPresetActivation) return;
  for (int i = 0; i < Count(); ++i) {
    if (presets_[i]->Active) OnPresetActivation(*presets_[i], i);
  }
}

void TPresetHandler::SortPresets() {
  {
    TProjectGuard guard(*this);
    std::stable_sort(presets_.begin(), presets_.end(), [](const auto& a, const auto& b) {
      return a->DisplayName() < b->DisplayName();
    });
  }
  NotifyPresetListChanged();
}

// Nested updates end at the outermost call, and a surplus call is ignored. Notifications held back
// are not replayed one by one: a single project and a single list notification stand for them.
void TPresetHandler::EndUpdate() {
  if (updateCount_ <= 0) return;
  if (--updateCount_ > 0) return;
  NotifyProjectChanged(false);
  NotifyPresetListChanged();
}

// The first name given for an id stays and later ones are dropped, while one name may belong to
// several ids.
void TPresetHandler::AddTimerName(std::string_view name, int32_t id) {
  if (name.empty()) return;
  for (const TTimerName& known : timerNames_) {
    if (known.Id == id) return;
  }
  timerNames_.push_back({std::string(name), id});
}

// The handle is the slot's index. After slot 1 of three is removed, the next listener gets handle
// 1, and handles 0 and 2 stay valid.
int TPresetHandler::AddChangeListener(TNotifyHandler listener) {
  std::lock_guard lock(listenersLock_);
  auto& slots = listeners_;
  auto free = std::find(slots.begin(), slots.end(), nullptr);
  if (free != slots.end()) {
    *free = std::move(listener);
    return static_cast<int>(free - slots.begin());
  }
  slots.push_back(std::move(listener));
  return static_cast<int>(slots.size()) - 1;
}

void TPresetHandler::RemoveChangeListener(int handle) {
  std::lock_guard lock(listenersLock_);
  auto& slots = listeners_;
  // Emptied rather than erased, since erasing would shift the handles behind it.
  if (handle >= 0 && handle < static_cast<int>(slots.size())) slots[handle] = nullptr;
}

// Calls a copy of the slots with the lock released, so a listener may add or remove listeners
// without deadlock; one removed meanwhile can still receive this call.
void TPresetHandler::CallListeners() {
  std::vector<TNotifyHandler> slots;
  {
    std::lock_guard lock(listenersLock_);
    slots = listeners_;
  }
  for (const auto& listener : slots) {
    if (listener) listener(*this);
  }
}

// OnChange captures this, which is why DetachAll clears it before handing the presets out.
void TPresetHandler::Wire(TTransList& preset) {
  preset.Project = this;
  preset.Context = &Context;
  preset.OnChange = [this](TTransList& changed) { NotifyPresetChanged(&changed); };
}

void TPresetHandler::SetProperty(std::string& field, std::string text) {
  if (field == text) return;
  field = std::move(text);
  NotifyProjectChanged(true);
}

void TPresetHandler::SetPorts(TMidiAliasList& target, const TMidiAliasList& ports) {
  if (target.SameSet(ports)) return;
  {
    TProjectGuard guard(*this);
    target.CopyFrom(&ports);
  }
  NotifyProjectChanged(true);
}

// With listeners false just OnProjectChanged runs; Clear and EndUpdate follow with the list
// notification, which calls the listeners once.
void TPresetHandler::NotifyProjectChanged(bool listeners) {
  if (updateCount_ > 0) return;
  if (OnProjectChanged) OnProjectChanged(*this);
  if (listeners) CallListeners();
}

void TPresetHandler::NotifyPresetListChanged() {
  if (updateCount_ > 0) return;
  if (OnPresetListChanged) OnPresetListChanged(*this);
  CallListeners();
}

void TPresetHandler::NotifyPresetChanged(TTransList* preset) {
  if (updateCount_ > 0) return;
  if (OnPresetChanged) OnPresetChanged(*this, preset);
  CallListeners();
}

}  // namespace korvane
