#pragma once

#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>

namespace tr {

// A thread of the GL's own: it runs one job at a time, handed to it by one other
// thread. The front-end gives it each frame's drawing, so that the game's next frame
// runs and is prepared meanwhile; anything else that calls the GL outside the frame
// (a screenshot, the bench's bare pass, freeing the GL objects) runs there too, by
// call(). `start` runs first on the thread (making the GL context current there) and
// `stop` last, when the object goes.
class RenderThread {
 public:
  RenderThread(std::function<void()> start, std::function<void()> stop);
  ~RenderThread();
  RenderThread(const RenderThread&) = delete;
  RenderThread& operator=(const RenderThread&) = delete;

  // Waits for the job before to be done, then hands the thread this one.
  void post(std::function<void()> job);
  // Waits for the job handed over to be done. What it threw is thrown here.
  void wait();
  // Runs `job` on the thread and waits for it; on the thread itself, runs it there and then.
  void call(const std::function<void()>& job);
  // True on the thread itself.
  [[nodiscard]] bool on_thread() const { return std::this_thread::get_id() == thread_.get_id(); }
  // Seconds the last finished job took, from its start to its end.
  [[nodiscard]] double last_job_seconds() const;

 private:
  void run();

  std::function<void()> stop_;
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::function<void()> job_;  // handed over and not yet done
  bool busy_ = false;          // a job is handed over or running
  bool quit_ = false;
  std::exception_ptr failure_;
  double job_seconds_ = 0.0;
  std::thread thread_;  // last: it starts once everything above is set
};

}  // namespace tr
