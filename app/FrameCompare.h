#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/render/DetailSwitch.h"

namespace tr {

// One captured frame: rows from the top, 4 bytes (RGBA) a pixel.
struct FrameImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;
};

// A switch as a capture lists it: `frame` is the captured frame it first shows in,
// compared with the captured frame before.
struct CapturedSwitch {
  int frame = 0;
  DetailSwitch change;
};

// What one switch changed on screen: the pixels of its box that changed between the
// two frames it falls between, against what the same box changes by in the
// neighbouring pairs of frames where nothing switched over it (the motion of the drive
// alone).
struct SwitchChange {
  CapturedSwitch at;
  int area = 0;          // pixels of the box
  int changed = 0;       // of them, changed across the switch
  double motion = 0;     // mean changed in the neighbouring pairs without a switch there
  int motion_peak = 0;   // the most any of them changed
  int motion_pairs = 0;  // how many such pairs there were
  bool pop = false;      // changed far more than the motion explains
  [[nodiscard]] double excess() const { return static_cast<double>(changed) - motion; }
};

// Checks a capture of a drive for level-of-detail switches that show: each switch's
// change on screen against the motion around it.
class FrameCompare {
 public:
  struct Rules {
    int threshold = 24;  // a pixel changed: some channel moved by more than this (of 255)
    // Pairs before and after the switch that measure the motion: enough to take in
    // what comes back every few frames (a wheel's turn, the shadow map's steps).
    int neighbours = 6;
    // A pop changes more than factor × the mean motion and more than the motion's peak,
    // by margin pixels: more than anything the drive does to that box around it.
    double factor = 2.0;
    int margin = 8;
  };

  // Pixels in `box` (clipped to the frames) whose red, green or blue differs between
  // `a` and `b` by more than `threshold`. -1 when the frames differ in size.
  [[nodiscard]] static int changed_pixels(const FrameImage& a, const FrameImage& b, const PixelBox& box, int threshold);

  // The capture's switch list, one line a switch:
  // frame <tab> from <tab> to <tab> mesh <tab> x0 <tab> y0 <tab> x1 <tab> y1 <tab> name
  // with the details and meshes by name (Full, Coarse, Far, Hidden; Box, Sphere, ...).
  [[nodiscard]] static std::string format(const CapturedSwitch& change);
  // Reads the list back; false with the line and reason in `error` on a malformed line.
  [[nodiscard]] static bool parse(std::string_view text, std::vector<CapturedSwitch>& out, std::string& error);

  // Measures every switch of `switches` (in frame order) on the frames `frame_at` gives
  // (null past the capture's end or for a frame that cannot be read, which `error`
  // then names). Switches before the capture's second frame have no pair and are
  // left out.
  using FrameSource = std::function<const FrameImage*(int frame)>;
  [[nodiscard]] static std::vector<SwitchChange> measure(const std::vector<CapturedSwitch>& switches,
                                                         const FrameSource& frame_at, const Rules& rules,
                                                         std::string& error);

  // Whether `changed` pixels against a mean motion of `motion` peaking at `peak` is a
  // pop by `rules`.
  [[nodiscard]] static bool is_pop(int changed, double motion, int peak, const Rules& rules);
};

}  // namespace tr
