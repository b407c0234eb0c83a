/*
 * Checks script lines about what the player is shown: toasts, colours, quality level, control mode
 * and ads. The fixture adds the toast and ads services to a runtime and a Swatch component whose
 * references lead to a text, an image and two objects. run() executes a script in a new harness
 * and returns its three counts as one Outcome, which the table of single expectation lines
 * compares with a constant. The ads test goes further and alternates between scripts and direct
 * calls on the service, and the last test runs without the services.
 */
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

#include "platform/ads/HouseAds.h"
#include "platform/automation/Harness.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toast.h"
#include "tests/support/NamedCases.h"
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
 public:
  // The defaulted comparison lets a test check all three counts at once, so an unexpected extra
  // failure or error is noticed along with a missing pass.
  struct Outcome {
    int passed;
    int failed;
    int errors;
    friend bool operator==(const Outcome&, const Outcome&) = default;
  };

 protected:
  PresentationCommandsTest() {
    runtime.types().add<Swatch>();
    runtime.types().add<Text>();
    auto service = std::make_shared<HouseAds>();
    // The local shared pointer ends with the constructor, so this raw pointer stays usable only as
    // long as the runtime keeps the service. The same holds for toast below.
    ads = service.get();
    runtime.add_system(service);
    auto toasts = std::make_shared<Toast>(runtime.time());
    toast = toasts.get();
    runtime.add_system(toasts);
    Scene& scene = *runtime.active_scene();
    swatch = &scene.create_object("Swatch").add_component<Swatch>();
    Text& label = scene.create_object("Label").add_component<Text>();
    // This yellow is not 1 1 0: the scripts expect about 0.9216 for green and 0.0157 for blue, and
    // the tolerance cases are measured from that green.
    label.color = Color::yellow();
    swatch->label = &label;
    Image& tint = scene.create_object("Tint").add_component<Image>();
    tint.color = {0.25F, 0.5F, 0.75F, 1.0F};
    swatch->tint = &tint;
    SceneObject& panel = scene.create_object("Panel");
    panel.add_component<Image>().color = {0, 0, 0, 0.5F};
    swatch->panel = &panel;
    // With no Image or Text here, a colour expectation counts as failed and not as an error,
    // because the path itself does resolve.
    swatch->plain = &scene.create_object("Plain");
  }
  // A new Harness for each call and an emptied out make the counts and the text belong to this
  // script alone. The game state carries over, so a fill rate set by one script is still there for
  // the next.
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

// One expectation line and what the harness counts for it, in the game above with a
// toast showing, quality level 3 and the wheel controls.
struct ExpectationCase {
  const char* line;
  PresentationCommandsTest::Outcome outcome;
};
[[maybe_unused]] inline void PrintTo(const ExpectationCase& c, std::ostream* out) { *out << c.line; }

class PresentationCommandsExpectationTest : public PresentationCommandsTest,
                                            public ::testing::WithParamInterface<ExpectationCase> {
 protected:
  PresentationCommandsExpectationTest() {
    // No frames run between this call and the expectation, so the toast is still showing when the
    // line is checked.
    toast->show("100 Coins Added", ToastPosition::Bottom, 3);
    runtime.globals().quality_level = 3;
    runtime.globals().control_mode = ControlMode::Wheel;
  }
};

TEST_P(PresentationCommandsExpectationTest, expectationsPassFailOrReportBadLines) {
  const ExpectationCase& c = GetParam();
  EXPECT_EQ(run(c.line), c.outcome) << out.str();
}

// A failure means the line was understood but does not hold, an error that it could not be carried
// out: "expect quality 5" fails against level 3, while "expect quality high" is an error.
constexpr PresentationCommandsTest::Outcome kPass{1, 0, 0};
constexpr PresentationCommandsTest::Outcome kFail{0, 1, 0};
constexpr PresentationCommandsTest::Outcome kError{0, 0, 1};

// Each case is named after its line and how it ends ("expectQuality3Pass").
INSTANTIATE_TEST_SUITE_P(
    Lines, PresentationCommandsExpectationTest,
    ::testing::Values(
        ExpectationCase{"expect toast \"100 Coins Added\"", kPass},
        ExpectationCase{"expect toast \"Video Ad Not Available\"", kFail}, ExpectationCase{"expect toast", kError},
        ExpectationCase{"expect color Swatch.label 1 0.9215686 0.0156863 1", kPass},
        ExpectationCase{"expect color Swatch.label 1 0.9225 0.0156863 1", kPass},  // within 1e-3
        ExpectationCase{"expect color Swatch.label 1 0.925 0.0156863 1", kFail},
        ExpectationCase{"expect color Swatch.tint 0.25 0.5 0.75 1", kPass},
        ExpectationCase{"expect color Swatch.panel 0 0 0 0.5", kPass},  // an object: its image
        ExpectationCase{"expect color Text@Label.color 1 0.9215686 0.0156863 1", kPass},
        ExpectationCase{"expect color Swatch.plain 1 1 1 1", kFail},
        ExpectationCase{"expect color Swatch.count 1 1 1 1", kFail},
        ExpectationCase{"expect color Swatch.label 1 1 1", kError},
        ExpectationCase{"expect color Swatch.label 1 x 1 1", kError},
        ExpectationCase{"expect color Swatch.nothing 1 1 1 1", kError}, ExpectationCase{"expect quality 3", kPass},
        ExpectationCase{"expect quality 5", kFail}, ExpectationCase{"expect quality high", kError},
        ExpectationCase{"expect control-mode wheel", kPass}, ExpectationCase{"expect control-mode tilt", kFail},
        ExpectationCase{"expect control-mode gyro", kError}, ExpectationCase{"expect ad none", kPass},
        ExpectationCase{"expect ad interstitial", kFail}, ExpectationCase{"expect ad popup", kError},
        ExpectationCase{"expect banner none", kPass}, ExpectationCase{"expect banner top", kFail}),
    [](const ::testing::TestParamInfo<ExpectationCase>& info) {
      const PresentationCommandsTest::Outcome& o = info.param.outcome;
      const char* ending = o == kPass ? "pass" : o == kFail ? "fail" : o == kError ? "error" : "mixed";
      return case_name(std::string(info.param.line) + " " + ending);
    });

TEST_F(PresentationCommandsTest, adsCommandsDriveTheService) {
  // The script gives the fill rate in percent, so 25 is stored as 0.25, while the latency is
  // stored as written. Neither command adds to a count.
  EXPECT_EQ(run("ads fill 25\nads latency 2.5"), (Outcome{0, 0, 0}));
  EXPECT_DOUBLE_EQ(ads->settings().fill_rate, 0.25);
  EXPECT_DOUBLE_EQ(ads->settings().load_delay, 2.5);
  // The bad lines cover a percentage above 100 and one below 0, a word for a number, a negative
  // latency and a surplus word. Each must give exactly one error, and the check after the loop
  // shows that the 0.25 survived.
  for (const char* bad : {"ads fill 120", "ads fill -1", "ads fill lots", "ads latency -2", "ads close now"}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(run(bad), (Outcome{0, 0, 1}));
  }
  EXPECT_DOUBLE_EQ(ads->settings().fill_rate, 0.25);

  // Nothing shows: closing or finishing is a mistake of the script.
  EXPECT_EQ(run("ads close"), (Outcome{0, 0, 1}));
  EXPECT_EQ(run("ads reward"), (Outcome{0, 0, 1}));

  // Full fill and no delay make the requests below ready after a single frame; with the 0.25 and
  // 2.5 set above, the ad could not be relied on to show.
  ads->set_fill_rate(1.0);
  ads->set_load_delay(0.0);
  bool earned = false;
  bool closed = false;
  HouseAds::RewardedListener listener;
  // The callbacks write to locals of this test by reference, so they must not be called after it
  // returns.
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
  // All three lines are errors, the last one included: without the ads service, "expect ad none"
  // does not pass merely because no ad shows.
  harness.run("expect toast \"x\"\nads fill 50\nexpect ad none");
  EXPECT_EQ(harness.errors(), 3);
  EXPECT_NE(out.str().find("the game runs no toast service"), std::string::npos);
}

}  // namespace
}  // namespace tr::test
