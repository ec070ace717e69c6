#include "platform/midi_message_ring.h"

#include <gtest/gtest.h>

#include <pthread.h>
#include <signal.h>
#include <time.h>

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

namespace korvane {
namespace {

std::vector<uint8_t> Pattern(size_t length, uint8_t seed) {
  std::vector<uint8_t> bytes(length);
  for (size_t i = 0; i < length; ++i)
    bytes[i] = static_cast<uint8_t>(seed + i * 7);
  return bytes;
}

std::vector<uint8_t> Pop(TMidiMessageRing& ring) {
  const auto size = ring.FrontSize();
  if (!size) return {};
  std::vector<uint8_t> bytes(*size);
  ring.PopFront(bytes.data());
  return bytes;
}

// Lengths around the cell borders: 20 bytes fit the first cell, 24 each further one.
TEST(MidiMessageRing, MessagesOfEveryShapeComeBackWhole) {
  TMidiMessageRing ring(64, 1024);
  for (size_t length : {1u, 3u, 20u, 21u, 44u, 45u, 68u, 1000u, 1024u}) {
    SCOPED_TRACE(length);
    const auto sent = Pattern(length, static_cast<uint8_t>(length));
    ASSERT_TRUE(ring.Push(sent));
    EXPECT_EQ(Pop(ring), sent);
    EXPECT_FALSE(ring.FrontSize());
  }
}

// A prefix and the bytes read back as one message, wherever the cell borders cut them.
TEST(MidiMessageRing, PrefixAndBytesComeBackAsOneMessage) {
  TMidiMessageRing ring(64, 1024);
  struct TCase {
    size_t prefix;
    size_t bytes;
  };
  const TCase cases[] = {{8, 1}, {8, 12}, {8, 13}, {20, 1}, {19, 30}, {21, 3}, {44, 24}, {8, 1016}};
  for (const TCase& test : cases) {
    SCOPED_TRACE(testing::Message() << test.prefix << " + " << test.bytes);
    const auto prefix = Pattern(test.prefix, 1);
    const auto bytes = Pattern(test.bytes, 100);
    ASSERT_TRUE(ring.Push(prefix, bytes));
    std::vector<uint8_t> whole = prefix;
    whole.insert(whole.end(), bytes.begin(), bytes.end());
    EXPECT_EQ(Pop(ring), whole);
  }
  EXPECT_FALSE(ring.Push(Pattern(8, 0), {})) << "no bytes";
  EXPECT_FALSE(ring.Push(Pattern(8, 0), Pattern(1017, 0))) << "together too long";
}

TEST(MidiMessageRing, RefusesEmptyOversizedAndWhatDoesNotFitNow) {
  TMidiMessageRing ring(4, 1000);
  EXPECT_EQ(ring.MaxMessage(), 20u + 3 * 24);  // bounded by the cells
  EXPECT_FALSE(ring.Push({}));
  EXPECT_FALSE(ring.Push(Pattern(ring.MaxMessage() + 1, 0)));

  ASSERT_TRUE(ring.Push(Pattern(44, 1)));  // two cells
  ASSERT_TRUE(ring.Push(Pattern(3, 2)));
  EXPECT_FALSE(ring.Push(Pattern(21, 3)));  // needs two, one is free
  ASSERT_TRUE(ring.Push(Pattern(3, 4)));
  EXPECT_FALSE(ring.Push(Pattern(1, 5)));

  EXPECT_EQ(Pop(ring), Pattern(44, 1));
  ASSERT_TRUE(ring.Push(Pattern(21, 3)));
  EXPECT_EQ(Pop(ring), Pattern(3, 2));
  EXPECT_EQ(Pop(ring), Pattern(3, 4));
  EXPECT_EQ(Pop(ring), Pattern(21, 3));
}

// Messages of one to three cells, so that many of them straddle the end of the cells.
TEST(MidiMessageRing, ManyLapsKeepOrderAndContent) {
  TMidiMessageRing ring(8, 100);
  for (int i = 0; i < 1000; ++i) {
    const auto sent = Pattern(1 + i % 60, static_cast<uint8_t>(i));
    ASSERT_TRUE(ring.Push(sent));
    ASSERT_EQ(Pop(ring), sent) << i;
  }
}

// Each producer numbers its messages; the consumer sees every message whole, once, and each
// producer's messages in order.
TEST(MidiMessageRing, ConcurrentProducersLoseAndCorruptNothing) {
  constexpr int kProducers = 4;
  constexpr uint32_t kPerProducer = 20000;
  TMidiMessageRing ring(256, 64);
  std::vector<std::thread> producers;
  for (int p = 0; p < kProducers; ++p) {
    producers.emplace_back([&ring, p] {
      for (uint32_t n = 0; n < kPerProducer; ++n) {
        // Producer, number, then a body whose length and bytes follow from both.
        std::vector<uint8_t> bytes(6 + (n + p) % 40, static_cast<uint8_t>(n ^ p));
        bytes[0] = static_cast<uint8_t>(p);
        for (int i = 0; i < 4; ++i)
          bytes[1 + i] = static_cast<uint8_t>(n >> (8 * i));
        while (!ring.Push(bytes))
          std::this_thread::yield();
      }
    });
  }
  std::vector<uint32_t> next(kProducers, 0);
  uint32_t received = 0;
  while (received < kProducers * kPerProducer) {
    const auto bytes = Pop(ring);
    if (bytes.empty()) {
      std::this_thread::yield();
      continue;
    }
    const int p = bytes[0];
    ASSERT_LT(p, kProducers);
    uint32_t n = 0;
    for (int i = 0; i < 4; ++i)
      n |= static_cast<uint32_t>(bytes[1 + i]) << (8 * i);
    ASSERT_EQ(n, next[p]) << "producer " << p;
    ASSERT_EQ(bytes.size(), 6 + (n + p) % 40);
    for (size_t i = 5; i < bytes.size(); ++i)
      ASSERT_EQ(bytes[i], static_cast<uint8_t>(n ^ p));
    ++next[p];
    ++received;
  }
  for (auto& producer : producers)
    producer.join();
  EXPECT_FALSE(ring.FrontSize());
}

// The ring of the test below, and whether its victim is consuming.
std::atomic<TMidiMessageRing*> tRing{nullptr};
std::atomic<bool> tTaking{false};
constexpr uint8_t kNote[] = {0x90, 60, 100};

// Interrupts the victim wherever it is: two other messages come and go meanwhile (unless the
// victim was taking messages itself, or has a message reserved and not yet written).
void OvertakeTheVictim(int) {
  TMidiMessageRing& ring = *tRing.load();
  ring.Push(kNote);
  ring.Push(kNote);
  if (tTaking.load()) return;
  uint8_t bytes[3];
  for (int i = 0; i < 2 && ring.FrontSize(); ++i)
    ring.PopFront(bytes);
}

// A producer held up between reading the reservation position and the consumed position, while
// messages came and went, found the consumer past the position it had read; it took the ring
// for full and dropped its message. Here the ring never holds more than a few messages, so no
// push may fail; signals interrupt the producer at random points, many of them in that gap.
TEST(MidiMessageRing, AProducerOvertakenByTheConsumerDoesNotTakeTheRingForFull) {
  constexpr int kSignals = 1000;
  TMidiMessageRing ring(64, 3);
  tRing.store(&ring);
  std::atomic<int> refused{0};
  std::atomic<bool> done{false};
  struct sigaction overtake {};
  overtake.sa_handler = &OvertakeTheVictim;
  struct sigaction previous {};
  ASSERT_EQ(sigaction(SIGUSR1, &overtake, &previous), 0);
  std::thread victim([&] {
    uint8_t bytes[3];
    while (!done.load()) {
      if (!ring.Push(kNote)) refused.fetch_add(1);
      tTaking.store(true);
      while (ring.FrontSize())
        ring.PopFront(bytes);
      tTaking.store(false);
    }
  });
  const timespec pause{0, 20'000};
  for (int i = 0; i < kSignals; ++i) {
    pthread_kill(victim.native_handle(), SIGUSR1);
    nanosleep(&pause, nullptr);
  }
  done.store(true);
  victim.join();
  sigaction(SIGUSR1, &previous, nullptr);
  EXPECT_EQ(refused.load(), 0);
}

}  // namespace
}  // namespace korvane
