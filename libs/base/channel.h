#pragma once
// Channel<T>: many senders, one receiver. The receiver polls without waiting
// (try_recv) or waits; a send calls the channel's wake-up hook, so a frame loop
// that sleeps between frames is woken. When every sender is gone and the queue
// is empty the receiver sees Disconnected, so a worker that stopped without an
// answer reads as a failure, never as a hang.

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <variant>

namespace folimo::base {

enum class RecvError { Empty, Disconnected, Timeout };

template <class T>
class Channel {
  struct State {
    std::mutex m;
    std::condition_variable cv;
    std::deque<T> queue;
    std::function<void()> wake;
    int senders = 0;
    bool receiver_alive = true;
  };

 public:
  class Receiver;

  class Sender {
   public:
    Sender(const Sender& o) : s_(o.s_) { add(); }
    Sender(Sender&& o) noexcept : s_(std::move(o.s_)) {}
    Sender& operator=(Sender o) noexcept {
      std::swap(s_, o.s_);
      return *this;
    }
    ~Sender() { drop(); }

    // Queues the value and wakes the receiver. Returns false (dropping the
    // value) when the receiver is gone.
    bool send(T value) const {
      std::function<void()> wake;
      {
        std::lock_guard lock(s_->m);
        if (!s_->receiver_alive) return false;
        s_->queue.push_back(std::move(value));
        wake = s_->wake;
      }
      s_->cv.notify_one();
      if (wake) wake();
      return true;
    }

   private:
    friend class Channel;
    explicit Sender(std::shared_ptr<State> s) : s_(std::move(s)) { add(); }
    void add() {
      std::lock_guard lock(s_->m);
      ++s_->senders;
    }
    void drop() {
      if (!s_) return;
      {
        std::lock_guard lock(s_->m);
        --s_->senders;
      }
      s_->cv.notify_all();
      s_.reset();
    }
    std::shared_ptr<State> s_;
  };

  class Receiver {
   public:
    Receiver(Receiver&&) noexcept = default;
    Receiver& operator=(Receiver&& o) noexcept {
      std::swap(s_, o.s_);
      return *this;
    }
    Receiver(const Receiver&) = delete;
    Receiver& operator=(const Receiver&) = delete;
    ~Receiver() {
      if (!s_) return;
      std::lock_guard lock(s_->m);
      s_->receiver_alive = false;
      s_->queue.clear();
    }

    // The next value without waiting: Empty when none is queued yet,
    // Disconnected when none will ever come.
    std::variant<T, RecvError> try_recv() {
      std::lock_guard lock(s_->m);
      return pop_locked();
    }

    // Waits for the next value; Disconnected when every sender is gone.
    std::variant<T, RecvError> recv() {
      std::unique_lock lock(s_->m);
      s_->cv.wait(lock, [&] { return !s_->queue.empty() || s_->senders == 0; });
      return pop_locked();
    }

    // Waits at most `timeout`; Timeout when nothing came in time.
    template <class Rep, class Period>
    std::variant<T, RecvError> recv_for(std::chrono::duration<Rep, Period> timeout) {
      std::unique_lock lock(s_->m);
      if (!s_->cv.wait_for(lock, timeout, [&] { return !s_->queue.empty() || s_->senders == 0; }))
        return RecvError::Timeout;
      return pop_locked();
    }

    // Replaces the wake-up hook that every send calls (outside the lock).
    void set_wake(std::function<void()> wake) {
      std::lock_guard lock(s_->m);
      s_->wake = std::move(wake);
    }

   private:
    friend class Channel;
    explicit Receiver(std::shared_ptr<State> s) : s_(std::move(s)) {}
    std::variant<T, RecvError> pop_locked() {
      if (!s_->queue.empty()) {
        T v = std::move(s_->queue.front());
        s_->queue.pop_front();
        return v;
      }
      return s_->senders == 0 ? RecvError::Disconnected : RecvError::Empty;
    }
    std::shared_ptr<State> s_;
  };

  // A new channel; `wake` (may be empty) is called after every send.
  static std::pair<Sender, Receiver> make(std::function<void()> wake = {}) {
    auto s = std::make_shared<State>();
    s->wake = std::move(wake);
    return {Sender(s), Receiver(s)};
  }
};

template <class T>
using Sender = typename Channel<T>::Sender;
template <class T>
using Receiver = typename Channel<T>::Receiver;

}  // namespace folimo::base
