/*
 * Runs posted tasks on a fixed pool of threads in FIFO order through a mutex-guarded queue and a
 * condition variable. Destruction stops new posts, drops queued tasks and joins the workers.
 */
#include "task_runtime.hpp"

namespace zarvok {

TaskRuntime::TaskRuntime(std::size_t threads) {
  // Zero threads would leave every posted task waiting forever, so the pool has at least one.
  if (threads == 0) threads = 1;
  threads_.reserve(threads);
  for (std::size_t i = 0; i < threads; ++i) threads_.emplace_back([this] { work(); });
}

TaskRuntime::~TaskRuntime() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    queue_.clear();
  }
  wake_.notify_all();
  for (auto& thread : threads_) thread.join();
}

void TaskRuntime::post(std::function<void()> task) {
  {
    std::lock_guard lock(mutex_);
    if (stopping_) return;
    queue_.push_back(std::move(task));
  }
  wake_.notify_one();
}

void TaskRuntime::work() {
  while (true) {
    std::function<void()> task;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
      if (stopping_) return;
      task = std::move(queue_.front());
      queue_.pop_front();
    }
    // The task runs outside the lock, so other workers keep taking tasks and a task may post more.
    task();
  }
}

}  // namespace zarvok
