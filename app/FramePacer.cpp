/*
 * Returns waits from a deadline advanced one period per call, so wait_after has to be called once
 * a frame.
 */
#include "app/FramePacer.h"

namespace tr {

FramePacer::FramePacer(double refresh_hz) : period_(1.0 / (refresh_hz > 0.0 ? refresh_hz : kDefaultRefresh)) {}

double FramePacer::wait_after(double now) {
  if (!started_) {
    started_ = true;
    next_ = now;
  }
  next_ += period_;
  if (next_ >= now) {
    return next_ - now;
  }
  if (now - next_ > period_) {
    next_ = now;
  }
  return 0.0;
}

}  // namespace tr
