#pragma once

namespace tr {

// Paces the window's frames to the display's refresh where the swap does not wait for
// it (no vsync: a virtual display, some drivers), so the game draws no more frames than
// can be shown. Deadlines fall a whole refresh period apart from the first frame on;
// the game's simulation keeps its fixed step whatever the frames' pace, since it is
// handed the time that really passed. A frame that ends a little late is followed at
// once and the schedule kept; one that ends more than a period late starts the
// schedule again from its end, so slow frames are never followed by a burst.
class FramePacer {
 public:
  static constexpr double kDefaultRefresh = 60.0;

  // `refresh_hz` as the display reports it; 0 or less (unknown): 60 Hz.
  explicit FramePacer(double refresh_hz);

  // At the end of a frame, `now` seconds on a steady clock: how long to wait before
  // the next frame starts.
  [[nodiscard]] double wait_after(double now);

  [[nodiscard]] double period() const { return period_; }

 private:
  double period_;
  double next_ = 0.0;
  bool started_ = false;
};

}  // namespace tr
