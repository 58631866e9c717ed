// An unbounded channel with many senders and one receiver. Its state is reference-counted: a sender
// may outlive the receiver (a worker still running when the window closes), and its send is then
// dropped. A send never blocks; receiving never waits.
#pragma once

#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

namespace telvar::desktop {

template <class T>
class Channel {
  struct Shared {
    std::mutex lock;
    std::deque<T> queue;
    bool receiver_gone = false;
  };

 public:
  class Sender {
   public:
    Sender() = default;
    // False when the receiver has gone and the value was dropped.
    bool send(T value) const {
      if (!shared_) return false;
      std::lock_guard<std::mutex> hold(shared_->lock);
      if (shared_->receiver_gone) return false;
      shared_->queue.push_back(std::move(value));
      return true;
    }

   private:
    friend class Channel;
    explicit Sender(std::shared_ptr<Shared> shared) : shared_(std::move(shared)) {}
    std::shared_ptr<Shared> shared_;
  };

  class Receiver {
   public:
    Receiver() = default;
    Receiver(Receiver&&) noexcept = default;
    Receiver& operator=(Receiver&& other) noexcept {
      close();
      shared_ = std::move(other.shared_);
      return *this;
    }
    Receiver(const Receiver&) = delete;
    Receiver& operator=(const Receiver&) = delete;
    ~Receiver() { close(); }

    // True once every sender has gone: nothing more can arrive after what is queued.
    bool senders_gone() const { return shared_ && shared_.use_count() == 1; }

    std::optional<T> try_receive() {
      if (!shared_) return std::nullopt;
      std::lock_guard<std::mutex> hold(shared_->lock);
      if (shared_->queue.empty()) return std::nullopt;
      T value = std::move(shared_->queue.front());
      shared_->queue.pop_front();
      return value;
    }

   private:
    friend class Channel;
    explicit Receiver(std::shared_ptr<Shared> shared) : shared_(std::move(shared)) {}
    void close() {
      if (!shared_) return;
      std::deque<T> dropped;
      {
        std::lock_guard<std::mutex> hold(shared_->lock);
        shared_->receiver_gone = true;
        dropped.swap(shared_->queue);
      }
      shared_.reset();
    }
    std::shared_ptr<Shared> shared_;
  };

  static std::pair<Sender, Receiver> make() {
    auto shared = std::make_shared<Shared>();
    return {Sender(shared), Receiver(shared)};
  }
};

}  // namespace telvar::desktop
