#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "app/FrameCompare.h"

namespace tr::test {
namespace {

FrameImage blank(int width, int height) {
  return FrameImage{width, height, std::vector<std::uint8_t>(static_cast<std::size_t>(width * height) * 4, 0)};
}

void paint(FrameImage& image, int x, int y, std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a = 255) {
  const auto at = static_cast<std::size_t>(y * image.width + x) * 4;
  image.rgba[at] = r;
  image.rgba[at + 1] = g;
  image.rgba[at + 2] = b;
  image.rgba[at + 3] = a;
}

TEST(FrameCompareTest, changedPixelsCountsWhatMovedPastTheThresholdInsideTheBox) {
  const FrameImage a = blank(6, 4);
  FrameImage b = blank(6, 4);
  paint(b, 0, 0, 200, 0, 0);   // red far past the threshold
  paint(b, 1, 0, 0, 25, 0);    // green just past 24
  paint(b, 2, 0, 0, 0, 24);    // blue at it: unchanged
  paint(b, 3, 0, 0, 0, 0, 0);  // alpha alone: unchanged
  paint(b, 5, 3, 90, 90, 90);  // the far corner
  EXPECT_EQ(FrameCompare::changed_pixels(a, b, {0, 0, 6, 4}, 24), 3);
  EXPECT_EQ(FrameCompare::changed_pixels(a, b, {1, 0, 6, 1}, 24), 1);
  EXPECT_EQ(FrameCompare::changed_pixels(a, b, {0, 0, 6, 4}, 0), 4);
  // A box reaching past the frames is clipped to them.
  EXPECT_EQ(FrameCompare::changed_pixels(a, b, {4, 2, 60, 40}, 24), 1);
  EXPECT_EQ(FrameCompare::changed_pixels(a, b, {}, 24), 0);
  EXPECT_EQ(FrameCompare::changed_pixels(a, blank(6, 5), {0, 0, 6, 4}, 24), -1);
}

TEST(FrameCompareTest, theSwitchListReadsBackWhatWasWritten) {
  const std::vector<CapturedSwitch> written{
      {3, {"Tree 4/Crown", PrimitiveMesh::Sphere, DrawDetail::Full, DrawDetail::Coarse, {10, 20, 30, 44}}},
      {3, {"Lamp\t2", PrimitiveMesh::Cylinder, DrawDetail::Far, DrawDetail::Hidden, {0, 0, 1, 2}}},
      {7, {"Block 1 2/House", PrimitiveMesh::AtlasBox, DrawDetail::Hidden, DrawDetail::Far, {5, 5, 6, 6}}},
  };
  std::string text = "# frame\tfrom\tto\n";
  for (const CapturedSwitch& s : written) {
    text += FrameCompare::format(s) + "\r\n";
  }
  std::vector<CapturedSwitch> read;
  std::string error;
  ASSERT_TRUE(FrameCompare::parse(text, read, error)) << error;
  ASSERT_EQ(read.size(), written.size());
  for (std::size_t i = 0; i < read.size(); ++i) {
    EXPECT_EQ(read[i].frame, written[i].frame);
    EXPECT_EQ(read[i].change.mesh, written[i].change.mesh);
    EXPECT_EQ(read[i].change.from, written[i].change.from);
    EXPECT_EQ(read[i].change.to, written[i].change.to);
    EXPECT_EQ(read[i].change.box, written[i].change.box);
  }
  EXPECT_EQ(read[0].change.name, "Tree 4/Crown");
  EXPECT_EQ(read[1].change.name, "Lamp 2");  // a tab in a name would have split the line
}

struct Malformed {
  const char* name;
  const char* text;
  const char* says;
};

TEST(FrameCompareTest, aMalformedSwitchListIsRefusedWithItsLine) {
  const std::vector<Malformed> cases{
      {"too few fields", "1\tFull\tCoarse\tSphere\t0\t0\t1\n", "line 1: expected 9 fields"},
      {"frame not a number", "x\tFull\tCoarse\tSphere\t0\t0\t1\t1\tA\n", "line 1: frame x"},
      {"negative frame", "-2\tFull\tCoarse\tSphere\t0\t0\t1\t1\tA\n", "line 1: frame -2"},
      {"unknown detail", "1\tFull\tBlurry\tSphere\t0\t0\t1\t1\tA\n", "unknown detail Blurry"},
      {"unknown mesh", "1\tFull\tCoarse\tTeapot\t0\t0\t1\t1\tA\n", "unknown mesh Teapot"},
      {"corner not a number", "1\tFull\tCoarse\tSphere\t0\t0\t1.5\t1\tA\n", "box corner 1.5"},
      {"box inside out", "1\tFull\tCoarse\tSphere\t5\t0\t1\t1\tA\n", "far corner lies before"},
      {"frames out of order",
       "# list\n4\tFull\tCoarse\tSphere\t0\t0\t1\t1\tA\n2\tFull\tCoarse\tSphere\t0\t0\t1\t1\tA\n",
       "line 3: frame 2 comes after frame 4"},
  };
  for (const Malformed& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<CapturedSwitch> read{CapturedSwitch{}};
    std::string error;
    EXPECT_FALSE(FrameCompare::parse(c.text, read, error));
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
    EXPECT_TRUE(read.empty());
  }
}

// Frames 0..7 of a 20 × 10 drive: a white bar one pixel wide moves right a pixel a
// frame (each pair changes two columns: 20 pixels), and from frame 4 on an 8 × 8 grey
// square shows, as a mesh switched in that frame would.
class FrameCompareDriveTest : public ::testing::Test {
 protected:
  FrameCompareDriveTest() {
    for (int f = 0; f < 8; ++f) {
      FrameImage image = blank(20, 10);
      for (int y = 0; y < 10; ++y) {
        paint(image, f, y, 255, 255, 255);
      }
      if (f >= 4) {
        for (int y = 1; y < 9; ++y) {
          for (int x = 11; x < 19; ++x) {
            paint(image, x, y, 200, 200, 200);
          }
        }
      }
      frames_[f] = std::move(image);
    }
  }
  [[nodiscard]] FrameCompare::FrameSource source() const {
    return [this](int frame) -> const FrameImage* {
      const auto it = frames_.find(frame);
      return it == frames_.end() ? nullptr : &it->second;
    };
  }
  static CapturedSwitch at(int frame, const char* name) {
    return CapturedSwitch{frame, {name, PrimitiveMesh::Sphere, DrawDetail::Coarse, DrawDetail::Far, {0, 0, 20, 10}}};
  }
  std::map<int, FrameImage> frames_;
};

TEST_F(FrameCompareDriveTest, aSwitchThatChangesFarMoreThanTheMotionIsAPop) {
  const std::vector<CapturedSwitch> switches{at(0, "before any pair"), at(4, "the square"), at(6, "quiet")};
  std::string error;
  const std::vector<SwitchChange> changes = FrameCompare::measure(switches, source(), FrameCompare::Rules{}, error);
  EXPECT_EQ(error, "");
  ASSERT_EQ(changes.size(), 2U);
  // Frame 4: the bar's 20 and the square's 64; the motion from the pairs ending at 1,
  // 2, 3, 5 and 7 (6 has a switch over the box, so it does not measure motion; there
  // is no pair ending at 0 nor past 7).
  EXPECT_EQ(changes[0].at.change.name, "the square");
  EXPECT_EQ(changes[0].area, 200);
  EXPECT_EQ(changes[0].changed, 84);
  EXPECT_DOUBLE_EQ(changes[0].motion, 20.0);
  EXPECT_EQ(changes[0].motion_peak, 20);
  EXPECT_EQ(changes[0].motion_pairs, 5);
  EXPECT_TRUE(changes[0].pop);
  // Frame 6: only the bar moved; its motion from the pairs ending at 1, 2, 3, 5 and 7
  // (4 has a switch).
  EXPECT_EQ(changes[1].changed, 20);
  EXPECT_EQ(changes[1].motion_pairs, 5);
  EXPECT_DOUBLE_EQ(changes[1].motion, 20.0);
  EXPECT_FALSE(changes[1].pop);
  // Fewer neighbours: only the pairs next to the switch.
  FrameCompare::Rules near;
  near.neighbours = 1;
  const std::vector<SwitchChange> close = FrameCompare::measure(switches, source(), near, error);
  ASSERT_EQ(close.size(), 2U);
  EXPECT_EQ(close[0].motion_pairs, 2);
  EXPECT_EQ(close[1].motion_pairs, 2);
}

TEST_F(FrameCompareDriveTest, aSwitchElsewhereLeavesTheMotionOfABoxAlone) {
  // The switch at 5 lies over the left columns only; the box right of them still
  // measures its motion in the pair ending at 5 (the bar never reaches it: none).
  std::vector<CapturedSwitch> switches{at(4, "the square"), at(5, "left")};
  switches[0].change.box = {10, 0, 20, 10};
  switches[1].change.box = {0, 0, 6, 10};
  std::string error;
  const std::vector<SwitchChange> changes = FrameCompare::measure(switches, source(), FrameCompare::Rules{}, error);
  ASSERT_EQ(changes.size(), 2U);
  EXPECT_EQ(changes[0].changed, 64);
  EXPECT_EQ(changes[0].motion_pairs, 6);
  EXPECT_DOUBLE_EQ(changes[0].motion, 0.0);
  EXPECT_TRUE(changes[0].pop);
}

struct Verdict {
  const char* name;
  int changed;
  double motion;
  int peak;
  bool pop;
};

TEST(FrameCompareTest, aPopChangesMoreThanTheScaledMotionAndItsPeakByTheMargin) {
  // Factor 2, margin 8.
  const std::vector<Verdict> cases{
      {"nothing around it: within the margin", 8, 0.0, 0, false},
      {"nothing around it: past the margin", 9, 0.0, 0, true},
      {"twice the motion and the margin", 48, 20.0, 20, false},
      {"past twice the motion and the margin", 49, 20.0, 20, true},
      {"a spike as large comes back around it", 100, 20.0, 95, false},
      {"past the spike by the margin", 104, 20.0, 95, true},
  };
  for (const Verdict& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FrameCompare::is_pop(c.changed, c.motion, c.peak, FrameCompare::Rules{}), c.pop);
  }
}

}  // namespace
}  // namespace tr::test
