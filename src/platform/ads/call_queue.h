#pragma once
// Work handed from another thread to the frame thread: any thread posts, the frame thread
// runs everything posted so far, in posting order, at its next frame.
#include <atomic>
#include <cstddef>
#include <functional>
#include <mutex>
#include <vector>

namespace platform::ads {

class CallQueue {
 public:
  void Post(std::function<void()> fn) {
    std::lock_guard<std::mutex> lock(mutex_);
    calls_.push_back(std::move(fn));
    posted_.store(true, std::memory_order_release);
  }

  // Runs the calls posted before this started; calls they post wait for the next drain, so a
  // callback that posts again cannot keep a frame from ending. Answers how many ran. With
  // nothing posted (most frames) the lock is not taken.
  size_t Drain() {
    if (!posted_.load(std::memory_order_acquire)) return 0;
    std::vector<std::function<void()>> batch;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      batch.swap(calls_);
      posted_.store(false, std::memory_order_relaxed);
    }
    for (auto& fn : batch) fn();
    return batch.size();
  }

  size_t size() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return calls_.size();
  }

 private:
  mutable std::mutex mutex_;
  std::atomic<bool> posted_{false};  // calls_ holds something; written under the lock
  std::vector<std::function<void()>> calls_;
};

}  // namespace platform::ads
