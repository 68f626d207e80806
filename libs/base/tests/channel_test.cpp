#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>
#include <vector>

#include "base/channel.h"

using folimo::base::Channel;
using folimo::base::RecvError;

TEST(Channel, TryRecvReportsEmptyThenDisconnected) {
  auto [tx, rx] = Channel<int>::make();
  EXPECT_EQ(std::get<RecvError>(rx.try_recv()), RecvError::Empty);
  EXPECT_TRUE(tx.send(5));
  EXPECT_EQ(std::get<int>(rx.try_recv()), 5);
  { auto gone = std::move(tx); }
  EXPECT_EQ(std::get<RecvError>(rx.try_recv()), RecvError::Disconnected);
}

TEST(Channel, ValuesQueuedBeforeDisconnectAreStillDelivered) {
  auto [tx, rx] = Channel<std::string>::make();
  std::thread([t = std::move(tx)] { t.send("answer"); }).join();
  EXPECT_EQ(std::get<std::string>(rx.recv()), "answer");
  EXPECT_EQ(std::get<RecvError>(rx.recv()), RecvError::Disconnected);
}

TEST(Channel, SendAfterReceiverDroppedFails) {
  auto [tx, rx] = Channel<int>::make();
  { auto gone = std::move(rx); }
  EXPECT_FALSE(tx.send(1));
}

TEST(Channel, RecvForTimesOut) {
  auto [tx, rx] = Channel<int>::make();
  EXPECT_EQ(std::get<RecvError>(rx.recv_for(std::chrono::milliseconds(5))), RecvError::Timeout);
}

TEST(Channel, ManySendersOneReceiverWithWakeHook) {
  std::atomic<int> wakes = 0;
  auto [tx, rx] = Channel<int>::make([&] { ++wakes; });
  constexpr int kThreads = 8, kEach = 500;
  {
    std::vector<std::jthread> threads;
    for (int t = 0; t < kThreads; ++t)
      threads.emplace_back([t, s = tx] {
        for (int i = 0; i < kEach; ++i) s.send(t * kEach + i);
      });
    auto drop = std::move(tx);
  }
  std::set<int> got;
  for (;;) {
    auto r = rx.recv();
    if (auto* v = std::get_if<int>(&r)) {
      got.insert(*v);
    } else {
      EXPECT_EQ(std::get<RecvError>(r), RecvError::Disconnected);
      break;
    }
  }
  EXPECT_EQ(got.size(), static_cast<size_t>(kThreads * kEach));
  EXPECT_EQ(wakes.load(), kThreads * kEach);
}
