/*
 * Runs jobs one at a time on a thread of its own, through a single job slot guarded by one mutex
 * and one condition variable. busy_ covers a job from its posting to its end, so post(), wait()
 * and the destructor all wait for it to clear. An exception is carried from the job to wait(),
 * which clears it and throws it again.
 */
#include "platform/desktop/RenderThread.h"

#include <chrono>

#include "platform/core/Elapsed.h"

namespace tr {

RenderThread::RenderThread(std::function<void()> start, std::function<void()> stop) : stop_(std::move(stop)) {
  // Set before the thread exists, so `start` is already the pending job when run() first looks.
  busy_ = true;
  job_ = std::move(start);
  thread_ = std::thread([this] { run(); });
  try {
    wait();
  } catch (...) {
    {
      // The destructor does not run when a constructor throws, and destroying a joinable
      // std::thread ends the program, so the thread is stopped and joined here.
      std::lock_guard lock(mutex_);
      quit_ = true;
    }
    changed_.notify_all();
    thread_.join();
    throw;
  }
}

double RenderThread::last_job_seconds() const {
  std::lock_guard lock(mutex_);
  return job_seconds_;
}

RenderThread::~RenderThread() {
  {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return !busy_; });
    quit_ = true;
  }
  changed_.notify_all();
  thread_.join();
}

void RenderThread::post(std::function<void()> job) {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return !busy_; });
  job_ = std::move(job);
  busy_ = true;
  lock.unlock();
  changed_.notify_all();
}

void RenderThread::wait() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return !busy_; });
  if (failure_ != nullptr) {
    std::exception_ptr failure = failure_;
    failure_ = nullptr;
    std::rethrow_exception(failure);
  }
}

void RenderThread::call(const std::function<void()>& job) {
  // Posting from the thread itself would wait for ever: busy_ clears only once the current job
  // returns.
  if (on_thread()) {
    job();
    return;
  }
  post(job);
  wait();
}

void RenderThread::run() {
  for (;;) {
    std::function<void()> job;
    {
      std::unique_lock lock(mutex_);
      changed_.wait(lock, [this] { return busy_ || quit_; });
      if (!busy_ && quit_) {
        break;
      }
      job = std::move(job_);
      job_ = nullptr;
    }
    // Run without the lock, so the other thread can go on and last_job_seconds() does not block
    // meanwhile.
    const auto start = std::chrono::steady_clock::now();
    std::exception_ptr failure;
    try {
      if (job) {
        job();
      }
    } catch (...) {
      failure = std::current_exception();
    }
    const double seconds = seconds_since(start);
    {
      std::lock_guard lock(mutex_);
      job_seconds_ = seconds;
      failure_ = failure;
      busy_ = false;
    }
    changed_.notify_all();
  }
  if (stop_) {
    stop_();
  }
}

}  // namespace tr
