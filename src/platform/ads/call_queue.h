#pragma once
// Work handed from another thread to the frame thread: any thread posts, the frame thread
// runs everything posted so far, in posting order, at its next frame.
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
  }

  // Runs the calls posted before this started; calls they post wait for the next drain, so a
  // callback that posts again cannot keep a frame from ending. Answers how many ran.
  size_t Drain() {
    std::vector<std::function<void()>> batch;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      batch.swap(calls_);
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
  std::vector<std::function<void()>> calls_;
};

}  // namespace platform::ads
