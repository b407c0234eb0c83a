#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

#include "platform/ads/HouseAds.h"
#include "platform/automation/Harness.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toast.h"
#include "tests/support/TestRuntime.h"

namespace tr::test {
namespace {

class Swatch final : public ComponentOf<Swatch> {
 public:
  static void describe(Describe<Swatch>& d) {
    d.name("Swatch");
    d.field("label", &Swatch::label);
    d.field("tint", &Swatch::tint);
    d.field("panel", &Swatch::panel);
    d.field("plain", &Swatch::plain);
    d.field("count", &Swatch::count);
  }
  Ref<Text> label;
  Ref<Image> tint;
  Ref<SceneObject> panel;
  Ref<SceneObject> plain;
  std::int32_t count = 0;
};

// A started game with the toast and ads services and a text and an image to look at.
class PresentationCommandsTest : public ::testing::Test, public TestRuntime {
 protected:
  PresentationCommandsTest() {
    runtime.types().add<Swatch>();
    runtime.types().add<Text>();
    auto service = std::make_shared<HouseAds>();
    ads = service.get();
    runtime.add_system(service);
    auto toasts = std::make_shared<Toast>(runtime.time());
    toast = toasts.get();
    runtime.add_system(toasts);
    Scene& scene = *runtime.active_scene();
    swatch = &scene.create_object("Swatch").add_component<Swatch>();
    Text& label = scene.create_object("Label").add_component<Text>();
    label.color = Color::yellow();
    swatch->label = &label;
    Image& tint = scene.create_object("Tint").add_component<Image>();
    tint.color = {0.25F, 0.5F, 0.75F, 1.0F};
    swatch->tint = &tint;
    SceneObject& panel = scene.create_object("Panel");
    panel.add_component<Image>().color = {0, 0, 0, 0.5F};
    swatch->panel = &panel;
    swatch->plain = &scene.create_object("Plain");
  }
  struct Outcome {
    int passed;
    int failed;
    int errors;
    friend bool operator==(const Outcome&, const Outcome&) = default;
  };
  Outcome run(const std::string& script) {
    HarnessTarget target;
    target.runtime = [this] { return &runtime; };
    target.store = &store;
    target.start = [](const std::string&) { return true; };
    out.str("");
    Harness harness(target, out);
    harness.run(script);
    return {harness.passed(), harness.failed(), harness.errors()};
  }

  HouseAds* ads = nullptr;
  Toast* toast = nullptr;
  Swatch* swatch = nullptr;
  std::ostringstream out;
};

TEST_F(PresentationCommandsTest, expectationsPassFailOrReportBadLines) {
  toast->show("100 Coins Added", ToastPosition::Bottom, 3);
  runtime.globals().quality_level = 3;
  runtime.globals().control_mode = ControlMode::Wheel;
  const struct {
    const char* line;
    Outcome outcome;
  } cases[] = {
      {"expect toast \"100 Coins Added\"", {1, 0, 0}},
      {"expect toast \"Video Ad Not Available\"", {0, 1, 0}},
      {"expect toast", {0, 0, 1}},
      {"expect color Swatch.label 1 0.9215686 0.0156863 1", {1, 0, 0}},
      {"expect color Swatch.label 1 0.9225 0.0156863 1", {1, 0, 0}},  // within 1e-3
      {"expect color Swatch.label 1 0.925 0.0156863 1", {0, 1, 0}},
      {"expect color Swatch.tint 0.25 0.5 0.75 1", {1, 0, 0}},
      {"expect color Swatch.panel 0 0 0 0.5", {1, 0, 0}},  // an object: its image
      {"expect color Text@Label.color 1 0.9215686 0.0156863 1", {1, 0, 0}},
      {"expect color Swatch.plain 1 1 1 1", {0, 1, 0}},
      {"expect color Swatch.count 1 1 1 1", {0, 1, 0}},
      {"expect color Swatch.label 1 1 1", {0, 0, 1}},
      {"expect color Swatch.label 1 x 1 1", {0, 0, 1}},
      {"expect color Swatch.nothing 1 1 1 1", {0, 0, 1}},
      {"expect quality 3", {1, 0, 0}},
      {"expect quality 5", {0, 1, 0}},
      {"expect quality high", {0, 0, 1}},
      {"expect control-mode wheel", {1, 0, 0}},
      {"expect control-mode tilt", {0, 1, 0}},
      {"expect control-mode gyro", {0, 0, 1}},
      {"expect ad none", {1, 0, 0}},
      {"expect ad interstitial", {0, 1, 0}},
      {"expect ad popup", {0, 0, 1}},
      {"expect banner none", {1, 0, 0}},
      {"expect banner top", {0, 1, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(run(c.line), c.outcome) << out.str();
  }
}

TEST_F(PresentationCommandsTest, adsCommandsDriveTheService) {
  EXPECT_EQ(run("ads fill 25\nads latency 2.5"), (Outcome{0, 0, 0}));
  EXPECT_DOUBLE_EQ(ads->settings().fill_rate, 0.25);
  EXPECT_DOUBLE_EQ(ads->settings().load_delay, 2.5);
  for (const char* bad : {"ads fill 120", "ads fill -1", "ads fill lots", "ads latency -2", "ads close now"}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(run(bad), (Outcome{0, 0, 1}));
  }
  EXPECT_DOUBLE_EQ(ads->settings().fill_rate, 0.25);

  // Nothing shows: closing or finishing is a mistake of the script.
  EXPECT_EQ(run("ads close"), (Outcome{0, 0, 1}));
  EXPECT_EQ(run("ads reward"), (Outcome{0, 0, 1}));

  ads->set_fill_rate(1.0);
  ads->set_load_delay(0.0);
  bool earned = false;
  bool closed = false;
  HouseAds::RewardedListener listener;
  listener.earned = [&](HouseAds::AdId, const HouseAds::Reward&) { earned = true; };
  listener.closed = [&](HouseAds::AdId) { closed = true; };
  const HouseAds::AdId id = ads->mobile().request_rewarded("unit", listener);
  frames(1);
  ASSERT_TRUE(ads->mobile().show_rewarded(id));
  EXPECT_EQ(run("expect ad rewarded\nads reward\nframes 1\nexpect ad none"), (Outcome{2, 0, 0}));
  EXPECT_TRUE(earned);
  EXPECT_TRUE(closed);

  const HouseAds::AdId banner = ads->mobile().request_banner("unit", HouseAds::BannerPosition::Top, {});
  frames(1);
  ASSERT_TRUE(ads->mobile().show_banner(banner));
  EXPECT_EQ(run("expect banner top"), (Outcome{1, 0, 0}));
}

TEST(PresentationCommandsUnstartedTest, needAStartedGameWithTheServices) {
  TestRuntime t;
  HarnessTarget target;
  target.runtime = [&t] { return &t.runtime; };
  target.store = &t.store;
  std::ostringstream out;
  Harness harness(target, out);
  harness.run("expect toast \"x\"\nads fill 50\nexpect ad none");
  EXPECT_EQ(harness.errors(), 3);
  EXPECT_NE(out.str().find("the game runs no toast service"), std::string::npos);
}

}  // namespace
}  // namespace tr::test
