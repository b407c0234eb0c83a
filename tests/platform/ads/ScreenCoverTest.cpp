// A full-screen house ad holds the game under it: scaled time stands still and the
// listener is paused while it shows, and the scene comes back exactly as it was, under
// the time scale and listener pause the game itself last set.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "platform/ads/HouseAds.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "tests/platform/core/Probe.h"
#include "tests/support/NamedCases.h"

namespace tr::test {
namespace {

// Moves its object along x at `speed` units a scaled second, one physics step at a time,
// and keeps the sum of the scaled frame durations it saw.
class Mover final : public ComponentOf<Mover> {
 public:
  static void describe(Describe<Mover>& d) { d.name("Mover"); }
  float speed = 3.0F;
  double seen = 0.0;
  void on_physics_step() override {
    object().set_position(object().position() + Vec3(speed * static_cast<float>(time().delta), 0.0F, 0.0F));
  }
  void on_frame() override { seen += time().delta; }

 private:
  static const Time& time() { return Runtime::current().time(); }
};

// What the scene is: where the mover is, the scaled clock, the physics steps run and
// how far the sound has played.
struct SceneState {
  float x = 0.0F;
  double time = 0.0;
  double seen = 0.0;
  int steps = 0;
  double sound = 0.0;
  bool operator==(const SceneState&) const = default;
};

// One game: a runtime with the house ads and the audio system, a moving object and a
// looping sound.
struct Game : RuntimeFixture {
  Game() {
    runtime.types().add<Mover>();
    HouseAds::Settings settings;
    settings.load_delay = 0.5;
    ads = std::make_shared<HouseAds>(settings);
    runtime.add_system(ads);
    runtime.add_system(audio);
    SceneObject& o = runtime.active_scene()->create_object("Truck");
    mover = &o.add_component<Mover>();
    probe = &o.add_component<Probe>();
    clip = std::make_shared<AudioClip>("Engine", std::vector<float>(1000, 0.5F), 1000);
    sound = &o.add_component<AudioSource>();
    sound->clip = clip.get();
    sound->loop = true;
    sound->spatial = false;
    sound->play();
    interstitial = ads->mobile().request_interstitial("unit", {});
  }
  [[nodiscard]] SceneState state() const {
    return SceneState{mover->object().position().x, runtime.time().time, mover->seen, probe->steps,
                      sound->voices().empty() ? -1.0 : sound->voices().front().position};
  }

  std::shared_ptr<HouseAds> ads;
  std::shared_ptr<AudioSystem> audio = std::make_shared<AudioSystem>();
  std::shared_ptr<AudioClip> clip;
  Mover* mover = nullptr;
  Probe* probe = nullptr;
  AudioSource* sound = nullptr;
  HouseAds::AdId interstitial = 0;
};

TEST(ScreenCoverTest, theSceneUnderAnAdIsHeldAndGivenBackExactly) {
  // The same game twice from the same start: once running on, once with an ad shown for
  // three seconds in the middle. Once the ad has gone, the second is where the first
  // was when the ad came, and from there they run in step. (One runtime at a time: the
  // components reach theirs as the current one.)
  std::vector<SceneState> plain_run;
  {
    Game plain;
    for (int i = 0; i < 45 + 90; ++i) {
      plain.frames(1);
      plain_run.push_back(plain.state());
    }
  }
  Game covered;
  covered.frames(45);
  ASSERT_EQ(covered.state(), plain_run[44]);
  ASSERT_TRUE(covered.ads->mobile().show_interstitial(covered.interstitial));
  const SceneState before = covered.state();
  const double real_before = covered.runtime.time().unscaled_time;
  for (int i = 0; i < 180; ++i) {
    covered.frames(1);
    ASSERT_TRUE(covered.runtime.screen_covered());
    ASSERT_EQ(covered.runtime.time().delta, 0.0);
    ASSERT_EQ(covered.state(), before) << "frame " << i << " under the ad";
  }
  // The ad's own clock goes on (its count-downs are in real time) and the sound is
  // silent while it shows.
  EXPECT_NEAR(covered.runtime.time().unscaled_time, real_before + 3.0, 1e-9);
  std::vector<float> out(64 * AudioSystem::kChannels, -1.0F);
  covered.audio->mix(out.data(), 64, 1000);
  EXPECT_EQ(out, std::vector<float>(out.size(), 0.0F));
  EXPECT_EQ(covered.runtime.time_scale(), 1.0);
  EXPECT_FALSE(covered.runtime.globals().audio_listener_paused);

  ASSERT_TRUE(covered.ads->close_showing());
  for (int i = 0; i < 90; ++i) {
    covered.frames(1);
    ASSERT_FALSE(covered.runtime.screen_covered());
    ASSERT_EQ(covered.state(), plain_run[static_cast<std::size_t>(45 + i)]) << "frame " << i << " after the ad";
  }
  EXPECT_GT(covered.state().x, before.x);
}

// The time scale and listener pause the game had when the ad came up, what a button
// the harness presses under the ad changes, and what the game has once the ad closes.
struct UnderTheAdCase {
  const char* name;
  double scale_before;
  bool listener_before;
  void (*under_the_ad)(Runtime&);
  double scale_after;
  bool listener_after;
};
TR_PRINT_CASE_BY_NAME(UnderTheAdCase)

void pause_game(Runtime& r) {
  r.set_time_scale(0.0);
  r.globals().audio_listener_paused = true;
}

void resume_game(Runtime& r) {
  r.set_time_scale(1.0);
  r.globals().audio_listener_paused = false;
}

class ScreenCoverUnderTheAdTest : public ::testing::TestWithParam<UnderTheAdCase> {};

TEST_P(ScreenCoverUnderTheAdTest, whatTheGameSetsUnderTheAdIsWhatItGetsBack) {
  const UnderTheAdCase& c = GetParam();
  Game game;
  game.runtime.set_time_scale(c.scale_before);
  game.runtime.globals().audio_listener_paused = c.listener_before;
  game.frames(40);
  ASSERT_TRUE(game.ads->mobile().show_interstitial(game.interstitial));
  const SceneState held = game.state();
  game.frames(30);
  if (c.under_the_ad != nullptr) {
    c.under_the_ad(game.runtime);
  }
  game.frames(30);
  EXPECT_EQ(game.state(), held);
  ASSERT_TRUE(game.ads->close_showing());
  game.frames(1);
  EXPECT_EQ(game.runtime.time_scale(), c.scale_after);
  EXPECT_EQ(game.runtime.globals().audio_listener_paused, c.listener_after);
  EXPECT_DOUBLE_EQ(game.runtime.time().delta, c.scale_after / 60.0);
}

INSTANTIATE_TEST_SUITE_P(
    Settings, ScreenCoverUnderTheAdTest,
    ::testing::Values(UnderTheAdCase{"running, left alone", 1.0, false, nullptr, 1.0, false},
                      UnderTheAdCase{"slow motion, left alone", 0.5, false, nullptr, 0.5, false},
                      UnderTheAdCase{"paused by the game, left alone", 0.0, true, nullptr, 0.0, true},
                      UnderTheAdCase{"the game pauses under the ad", 1.0, false, &pause_game, 0.0, true},
                      UnderTheAdCase{"the game resumes under the ad", 0.0, true, &resume_game, 1.0, false}),
    CaseNamer{});

// Shows the interstitial from its begin_frame, as a click the UI handles there does.
class ClickThatShows final : public System {
 public:
  explicit ClickThatShows(Game& game) : game_(game) {}
  void begin_frame(Runtime& /*runtime*/) override {
    if (armed) {
      armed = false;
      (void)game_.ads->mobile().show_interstitial(game_.interstitial);
    }
  }
  bool armed = false;

 private:
  Game& game_;
};

TEST(ScreenCoverTest, anAdOpenedByThisFramesInputHoldsThisFrame) {
  Game game;
  auto click = std::make_shared<ClickThatShows>(game);
  game.runtime.add_system(click);
  game.frames(40);
  const SceneState before = game.state();
  click->armed = true;
  game.frames(1);
  ASSERT_TRUE(game.runtime.screen_covered());
  EXPECT_EQ(game.runtime.time().delta, 0.0);
  EXPECT_EQ(game.state(), before);
}

TEST(ScreenCoverTest, everyFullScreenKindHoldsAndABannerDoesNot) {
  Game game;
  const HouseAds::AdId banner =
      game.ads->mobile().request_banner("unit-banner", HouseAds::BannerPosition::Top, nullptr, nullptr);
  const HouseAds::AdId rewarded = game.ads->mobile().request_rewarded("unit-rewarded", {});
  game.ads->video().initialize("game", true);
  game.frames(40);
  ASSERT_TRUE(game.ads->mobile().show_banner(banner));
  game.frames(1);
  EXPECT_FALSE(game.runtime.screen_covered());
  ASSERT_TRUE(game.ads->mobile().show_rewarded(rewarded));
  game.frames(1);
  EXPECT_TRUE(game.runtime.screen_covered());
  // The count-down runs in real time under the hold and ends the ad by itself.
  game.seconds(game.ads->settings().reward_countdown + 0.1);
  EXPECT_FALSE(game.runtime.screen_covered());
  ASSERT_TRUE(game.ads->video().show());
  game.frames(1);
  EXPECT_TRUE(game.runtime.screen_covered());
  EXPECT_TRUE(game.ads->open_showing_action());
  game.frames(1);
  EXPECT_FALSE(game.runtime.screen_covered());
}

}  // namespace
}  // namespace tr::test
