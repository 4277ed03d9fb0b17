#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace zarvok {

// The host's asynchronous runtime: a fixed set of worker threads taking tasks in order. Bridge
// requests run here so that slow disks never freeze the window.
class TaskRuntime {
 public:
  explicit TaskRuntime(std::size_t threads);
  TaskRuntime(const TaskRuntime&) = delete;
  TaskRuntime& operator=(const TaskRuntime&) = delete;
  // Lets running tasks finish; tasks not yet started are dropped.
  ~TaskRuntime();

  void post(std::function<void()> task);

 private:
  void work();

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> queue_;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace zarvok
