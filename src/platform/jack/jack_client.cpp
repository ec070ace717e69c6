#include "platform/jack/jack_client.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <utility>

#include "platform/midi_message_bytes.h"

namespace korvane {

namespace {

using namespace std::chrono_literals;

// What a port buffer keeps for itself beyond the events' bytes.
constexpr size_t kBufferBookkeeping = 64;
constexpr auto kCyclePatience = 1s;

// The client whose process callback runs on this thread.
thread_local TJackClient* tProcessing = nullptr;

std::string StatusText(jack_status_t status) {
  if (status & JackServerFailed) return "No JACK server is running.";
  if (status & JackVersionError) return "The JACK server speaks another protocol version.";
  if (status & JackShmFailure) return "JACK's shared memory cannot be used.";
  return "The JACK server refused the client (status " + std::to_string(status) + ").";
}

// Servers that do not tell their buffer size have at least 32 KB: assume a small part of it.
size_t MaxEventOf(size_t bufferSize) {
  return bufferSize > 2 * kBufferBookkeeping ? bufferSize - kBufferBookkeeping : 1024;
}

bool IsMidiPort(jack_port_t* port) {
  return std::strcmp(jack_port_type(port), JACK_DEFAULT_MIDI_TYPE) == 0;
}

// Room for `size` bytes at `frame`, or null when the buffer cannot take them. Asked first:
// JACK reports a refused reservation as an error, with I/O.
jack_midi_data_t* ReserveEvent(void* buffer, jack_nframes_t frame, size_t size) {
  if (size > jack_midi_max_event_size(buffer)) return nullptr;
  return jack_midi_event_reserve(buffer, frame, size);
}

// Moves the port to its next readable event from Next on (Next == Count when there is none).
void SkipUnreadable(TJackInputPort& port) {
  while (port.Next < port.Count && jack_midi_event_get(&port.Event, port.Buffer, port.Next) != 0)
    ++port.Next;
}

}  // namespace

std::shared_ptr<TJackClient> TJackClient::Open(std::string_view name) {
  jack_status_t status{};
  jack_client_t* client = jack_client_open(std::string(name).c_str(), JackNoStartServer, &status);
  if (!client) throw EMidiSystemError(TMidiSystemErrorCode::Failed, StatusText(status));
  std::shared_ptr<TJackClient> self(new TJackClient(client));
  jack_set_process_callback(client, &TJackClient::Process, self.get());
  jack_set_port_registration_callback(
      client,
      [](jack_port_id_t id, int, void* arg) {
        auto& self = *static_cast<TJackClient*>(arg);
        jack_port_t* port = jack_port_by_id(self.client_, id);
        // Our own ports come and go with every open and close.
        if (port && (jack_port_is_mine(self.client_, port) || !IsMidiPort(port))) return;
        self.ReportDevicesChanged();
      },
      self.get());
  // A link of ours undone from outside (the other side unregistered its port, or a patch bay
  // cut it) is news even when the listing looks the same afterwards: the port may be back
  // under its old name before the main thread looks.
  jack_set_port_connect_callback(
      client,
      [](jack_port_id_t a, jack_port_id_t b, int connect, void* arg) {
        auto& self = *static_cast<TJackClient*>(arg);
        if (connect != 0) return;
        for (const jack_port_id_t id : {a, b}) {
          jack_port_t* port = jack_port_by_id(self.client_, id);
          if (port && jack_port_is_mine(self.client_, port)) {
            self.ReportDevicesChanged();
            return;
          }
        }
      },
      self.get());
  jack_set_port_rename_callback(
      client,
      [](jack_port_id_t, const char*, const char*, void* arg) {
        static_cast<TJackClient*>(arg)->ReportDevicesChanged();
      },
      self.get());
  jack_on_info_shutdown(
      client,
      [](jack_status_t, const char*, void* arg) { static_cast<TJackClient*>(arg)->ServerGone(); },
      self.get());
  if (jack_activate(client) != 0) {
    throw EMidiSystemError(TMidiSystemErrorCode::Failed, "The JACK client cannot be activated.");
  }
  return self;
}

TJackClient::TJackClient(jack_client_t* client)
    : client_(client),
      maxEvent_(MaxEventOf(jack_port_type_get_buffer_size(client, JACK_DEFAULT_MIDI_TYPE))),
      table_(std::make_unique<TPortTable>()),
      published_(table_.get()) {}

TJackClient::~TJackClient() {
  if (Alive()) jack_deactivate(client_);
  jack_client_close(client_);
}

void TJackClient::ServerGone() {
  shutDown_.store(true, std::memory_order_release);
  ReportDevicesChanged();
}

TMidiDeviceListing TJackClient::ListDevices() const {
  const auto portsOf = [this](unsigned long flags) {
    std::vector<std::string> names;
    if (!Alive()) return names;
    const char** found = jack_get_ports(client_, nullptr, JACK_DEFAULT_MIDI_TYPE, flags);
    for (const char** name = found; name && *name; ++name) {
      jack_port_t* port = jack_port_by_name(client_, *name);
      if (port && !jack_port_is_mine(client_, port)) names.emplace_back(*name);
    }
    jack_free(found);
    return names;
  };
  return {portsOf(JackPortIsOutput), portsOf(JackPortIsInput)};
}

void TJackClient::ChangeTable(const std::function<void(TPortTable&)>& change) {
  std::lock_guard lock(tableMutex_);
  auto next = std::make_unique<TPortTable>(*table_);
  change(*next);
  published_.store(next.get(), std::memory_order_seq_cst);
  // A cycle that read the old table is still running only if it is the one running now.
  const uint64_t epoch = epoch_.load(std::memory_order_seq_cst);
  if (epoch % 2 == 1) {
    // A server that went away runs no more cycles of this client.
    while (Alive() && epoch_.load(std::memory_order_seq_cst) == epoch)
      std::this_thread::yield();
  }
  table_ = std::move(next);
}

void TJackClient::AddInput(TJackInputPort& port) {
  ChangeTable([&](TPortTable& table) { table.Inputs.push_back(&port); });
}

void TJackClient::RemoveInput(TJackInputPort& port) {
  ChangeTable([&](TPortTable& table) { std::erase(table.Inputs, &port); });
}

void TJackClient::AddOutput(TJackOutputPort& port) {
  ChangeTable([&](TPortTable& table) { table.Outputs.push_back(&port); });
}

void TJackClient::RemoveOutput(TJackOutputPort& port) {
  ChangeTable([&](TPortTable& table) { std::erase(table.Outputs, &port); });
}

void TJackClient::WaitCycles(int cycles) {
  const uint64_t until = cyclesEnded_.load(std::memory_order_acquire) + cycles;
  const auto deadline = std::chrono::steady_clock::now() + kCyclePatience;
  while (Alive() && cyclesEnded_.load(std::memory_order_acquire) < until &&
         std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(100us);
  }
}

void TJackClient::WaitUntil(const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + kCyclePatience;
  while (Alive() && !done() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(100us);
  }
  WaitCycles(1);
}

bool TJackClient::WriteInCycle(TJackOutputPort& port, std::span<const uint8_t> bytes) {
  if (tProcessing != this || port.BufferCycle != cycle_) return false;
  jack_midi_data_t* at = ReserveEvent(port.Buffer, frame_, bytes.size());
  if (!at) return false;
  std::memcpy(at, bytes.data(), bytes.size());
  return true;
}

int TJackClient::Process(jack_nframes_t frames, void* arg) {
  auto& self = *static_cast<TJackClient*>(arg);
  self.epoch_.fetch_add(1, std::memory_order_seq_cst);
  tProcessing = &self;
  const TPortTable& table = *self.published_.load(std::memory_order_seq_cst);
  ++self.cycle_;
  self.frame_ = 0;
  // Outputs first, so that handlers can write into this cycle's buffers. What other threads
  // queued goes out at the start of the cycle; the rest waits for the next one.
  for (TJackOutputPort* port : table.Outputs) {
    port->Buffer = jack_port_get_buffer(port->Port, frames);
    jack_midi_clear_buffer(port->Buffer);
    port->BufferCycle = self.cycle_;
    while (const auto size = port->Queued.FrontSize()) {
      jack_midi_data_t* at = ReserveEvent(port->Buffer, 0, *size);
      if (!at) break;
      port->Queued.PopFront(at);
    }
  }
  for (TJackInputPort* port : table.Inputs) {
    port->Buffer = jack_port_get_buffer(port->Port, frames);
    port->Count = jack_midi_get_event_count(port->Buffer);
    port->Next = 0;
    SkipUnreadable(*port);
  }
  self.Deliver(table);
  tProcessing = nullptr;
  self.cyclesEnded_.fetch_add(1, std::memory_order_release);
  self.epoch_.fetch_add(1, std::memory_order_seq_cst);
  return 0;
}

// Hands the events of all inputs over in time order, merging the ports' event lists.
void TJackClient::Deliver(const TPortTable& table) {
  for (;;) {
    TJackInputPort* earliest = nullptr;
    for (TJackInputPort* port : table.Inputs) {
      if (port->Next < port->Count && (!earliest || port->Event.time < earliest->Event.time)) {
        earliest = port;
      }
    }
    if (!earliest) return;
    frame_ = earliest->Event.time;
    if (earliest->Started.load(std::memory_order_acquire)) {
      DeliverMessage(earliest->Handlers, {earliest->Event.buffer, earliest->Event.size});
    }
    ++earliest->Next;
    SkipUnreadable(*earliest);
  }
}

}  // namespace korvane
