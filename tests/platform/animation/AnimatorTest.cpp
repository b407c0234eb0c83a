/*
 * Plays animation clips on a small object tree at 60 frames a second and checks the poses, events
 * and state changes that result. Clips address their targets by text: a child path, a field such
 * as "Gauge.fill_amount" or a handler such as "Recorder.Note", resolved through what the two
 * helper components register. Most tests build the tree, attach a clip made of simple
 * 0-to-1-second tracks and run a number of frames, so expected values follow directly from the
 * frame count. Others drive states through transitions or load clips and controllers from JSON,
 * including malformed data.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>

#include "platform/animation/AnimationLoader.h"
#include "platform/animation/AnimationSystem.h"
#include "platform/animation/Animator.h"
#include "platform/core/Log.h"
#include "tests/platform/core/Probe.h"
#include "tests/support/NamedCases.h"

namespace tr::test {
namespace {

// A widget-like component whose reflected fields clips animate.
class Gauge final : public ComponentOf<Gauge> {
 public:
  // The names given here are what a track's "Type.field" text must match. The three fields cover a
  // number, a colour and a flag, as each is keyed differently.
  static void describe(Describe<Gauge>& d) {
    d.name("Gauge");
    d.field("fill_amount", &Gauge::fill_amount);
    d.field("tint", &Gauge::tint);
    d.field("lit", &Gauge::lit);
  }
  float fill_amount = 0.0F;
  Color tint = Color::white();
  bool lit = false;
};

// Notes the animation events it receives, and can switch its animator off from one.
class Recorder final : public ComponentOf<Recorder> {
 public:
  static void describe(Describe<Recorder>& d) {
    d.name("Recorder");
    d.handler("Note", &Recorder::Note);
    d.handler("StopAnimator", &Recorder::StopAnimator);
  }
  void Note(std::string what) { journal.push_back(std::move(what)); }
  // Called while the animator is in the middle of firing events. The object must carry an
  // Animator, because the pointer is used straight away.
  void StopAnimator() {
    journal.emplace_back("stop");
    object().get_component<Animator>()->set_enabled(false);
  }
  std::vector<std::string> journal;
};

// Counts log lines that contain the text, so a count of 1 shows that a warning was not repeated
// every frame.
std::size_t log_count(std::string_view text) {
  const auto lines = Log::global().history();
  return static_cast<std::size_t>(std::count_if(
      lines.begin(), lines.end(), [&](const std::string& l) { return l.find(text) != std::string::npos; }));
}

class AnimatorTest : public ::testing::Test, public RuntimeFixture {
 protected:
  AnimatorTest() { runtime.add_system(std::make_shared<AnimationSystem>()); }

  // Root "Rig" with children "Arm" (moved), "Lamp" (switched) and "Bar" (a gauge).
  SceneObject& rig() {
    // Track paths such as "Arm" are looked up from this root, so the animator has to be added to
    // it and not to a child.
    SceneObject& root = runtime.active_scene()->create_object("Rig");
    root.add_child("Arm");
    root.add_child("Lamp");
    root.add_child("Bar").add_component<Gauge>();
    recorder_ = &root.add_component<Recorder>();
    return root;
  }

  // A one-second clip: the arm slides 10 along x and turns 90 degrees, the lamp goes
  // out at 0.5, the gauge fills, darkens, and lights up at 0.25.
  std::shared_ptr<AnimationClip> sweep(bool loop) {
    // The numbers make a pose easy to predict: after 0.25 s the arm is at x 2.5, turned 22.5
    // degrees and scaled to 1.5. The two flags do not blend but switch at their keys.
    auto clip = std::make_shared<AnimationClip>("Sweep", 1.0, loop);
    clip->add_track(AnimationTrack::position("Arm", {{0.0, Vec3(0.0F)}, {1.0, Vec3(10.0F, 0.0F, 0.0F)}}));
    clip->add_track(AnimationTrack::rotation("Arm", {{0.0, Vec3(0.0F)}, {1.0, Vec3(0.0F, 90.0F, 0.0F)}}));
    clip->add_track(AnimationTrack::scale("Arm", {{0.0, Vec3(1.0F)}, {1.0, Vec3(3.0F)}}));
    clip->add_track(AnimationTrack::active("Lamp", {{0.0, true}, {0.5, false}}));
    clip->add_track(AnimationTrack::field_of("Bar", "Gauge.fill_amount", {{0.0, 0.0F}, {1.0, 1.0F}}));
    clip->add_track(AnimationTrack::field_of("Bar", "Gauge.tint", {{0.0, Color::white()}, {1.0, Color::black()}}));
    clip->add_track(AnimationTrack::field_of("Bar", "Gauge.lit", {{0.0, false}, {0.25, true}}));
    // Keeps the clip alive after the caller drops its pointer, since animators are given a bare
    // one.
    clips_.push_back(clip);
    return clip;
  }

  // Sets a single clip with no controller, which is enough for it to start playing by itself. The
  // animator gets a bare pointer, so the clip must be owned elsewhere, as sweep() does through
  // clips_.
  Animator& animate(SceneObject& object, const std::shared_ptr<AnimationClip>& clip) {
    auto& animator = object.add_component<Animator>();
    animator.clip = clip.get();
    return animator;
  }

  std::vector<std::shared_ptr<Asset>> clips_;
  // Set by rig(), and null until then. The component belongs to the scene object.
  Recorder* recorder_ = nullptr;
};

// How many frames the one-second sweep plays from its start, and the clip time that
// reaches.
struct KeyTimeCase {
  const char* name;
  int frames;
  float t;
};
TR_PRINT_CASE_BY_NAME(KeyTimeCase)

class AnimatorKeyTimeTest : public AnimatorTest, public ::testing::WithParamInterface<KeyTimeCase> {};

TEST_P(AnimatorKeyTimeTest, tracksSetKeyedValuesAtTheirTimes) {
  const KeyTimeCase& c = GetParam();
  SceneObject& root = rig();
  Animator& animator = animate(root, sweep(false));
  // A clip without a controller plays as a state with this name.
  animator.play("Default");
  frames(c.frames);
  const SceneObject& arm = *root.find_child("Arm");
  EXPECT_NEAR(arm.local_position().x, 10.0F * c.t, 1e-4F);
  EXPECT_NEAR(arm.local_euler_angles().y, 90.0F * c.t, 1e-2F);
  EXPECT_NEAR(arm.local_scale().z, 1.0F + 2.0F * c.t, 1e-4F);
  // A key takes effect exactly at its time, so the lamp is already off at 0.5 and the gauge is
  // already lit at 0.25.
  EXPECT_EQ(root.find_child("Lamp")->active_self(), c.t < 0.5F);
  const Gauge& gauge = *root.find_child("Bar")->get_component<Gauge>();
  EXPECT_NEAR(gauge.fill_amount, c.t, 1e-4F);
  EXPECT_NEAR(gauge.tint.g, 1.0F - c.t, 1e-4F);
  // Both colour keys are opaque, so blending between them must leave the alpha alone.
  EXPECT_EQ(gauge.tint.a, 1.0F);
  EXPECT_EQ(gauge.lit, c.t >= 0.25F);
}

// The last case runs 1.5 s of a one-second clip and expects the same pose as at 1.0.
INSTANTIATE_TEST_SUITE_P(Times, AnimatorKeyTimeTest,
                         ::testing::Values(KeyTimeCase{"quarter", 15, 0.25F}, KeyTimeCase{"half", 30, 0.5F},
                                           KeyTimeCase{"three quarters", 45, 0.75F}, KeyTimeCase{"end", 60, 1.0F},
                                           KeyTimeCase{"past the end holds the last keys", 90, 1.0F}),
                         CaseNamer{});

TEST_F(AnimatorTest, missingTargetsAreLoggedOnceAndTheOtherTracksStillPlay) {
  SceneObject& root = rig();
  // Each track added below fails in its own way: no such child, a child without the component, and
  // a flag key for a number field.
  auto clip = sweep(false);
  clip->add_track(AnimationTrack::position("Nowhere", {{0.0, Vec3(0.0F)}}));
  clip->add_track(AnimationTrack::field_of("Arm", "Gauge.fill_amount", {{0.0, 1.0F}}));
  clip->add_track(AnimationTrack::field_of("Bar", "Gauge.fill_amount", {{0.0, true}}));  // wrong kind
  animate(root, clip);
  frames(30);
  // Thirty frames have played by now, so one line each means the warning comes once and not per
  // frame.
  EXPECT_EQ(log_count("animates missing object \"Nowhere\""), 1U);
  EXPECT_EQ(log_count("animates missing Gauge.fill_amount on \"Arm\""), 1U);
  EXPECT_EQ(log_count("keys do not fit Gauge.fill_amount"), 1U);
  // The good track on the arm is unaffected: half a second gives half of the 10 units.
  EXPECT_NEAR(root.find_child("Arm")->local_position().x, 5.0F, 1e-4F);
}

// Whether the sweep loops, how many frames it plays, and the state time and finished
// flag after them.
struct WrapCase {
  const char* name;
  bool loop;
  int frames;
  double time;
  bool finished;
};
TR_PRINT_CASE_BY_NAME(WrapCase)

class AnimatorWrapTest : public AnimatorTest, public ::testing::WithParamInterface<WrapCase> {};

TEST_P(AnimatorWrapTest, loopingClipsWrapAndOthersStopAtTheirEnd) {
  const WrapCase& c = GetParam();
  SceneObject& root = rig();
  Animator& animator = animate(root, sweep(c.loop));
  frames(c.frames);
  EXPECT_NEAR(animator.state_time(), c.time, 1e-9);
  EXPECT_EQ(animator.finished(), c.finished);
  // The pose must follow the wrapped time: 90 looping frames are 1.5 s, which leaves 0.5 and puts
  // the arm at 5.
  EXPECT_NEAR(root.find_child("Arm")->local_position().x, 10.0F * static_cast<float>(c.time), 1e-4F);
}

// Two exact cycles come out as time 0 and not 1, while a clip that does not loop stays at 1 and is
// finished.
INSTANTIATE_TEST_SUITE_P(Clips, AnimatorWrapTest,
                         ::testing::Values(WrapCase{"once, past the end", false, 90, 1.0, true},
                                           WrapCase{"loop, one and a half cycles", true, 90, 0.5, false},
                                           WrapCase{"loop, exactly two cycles", true, 120, 0.0, false}),
                         CaseNamer{});

class AnimatorEventTest : public AnimatorTest {
 protected:
  // Events at the start, a quarter, twice at the half, and at the very end.
  Animator& with_events(bool loop) {
    SceneObject& root = rig();
    auto clip = sweep(loop);
    // Added out of time order on purpose: events must fire by time, and the two at 0.5 in the
    // order they were added.
    clip->add_event(1.0, "Recorder.Note", std::string("end"));
    clip->add_event(0.5, "Recorder.Note", std::string("half-a"));
    clip->add_event(0.0, "Recorder.Note", std::string("start"));
    clip->add_event(0.25, "Recorder.Note", std::string("quarter"));
    clip->add_event(0.5, "Recorder.Note", std::string("half-b"));
    events_clip_ = clip;
    return animate(root, clip);
  }
  std::shared_ptr<AnimationClip> events_clip_;
  // Refers to the recorder made by with_events(), so it must not be called before that.
  const std::vector<std::string>& journal() const { return recorder_->journal; }
};

TEST_F(AnimatorEventTest, eachEventFiresOnceWhenPlaybackCrossesIt) {
  with_events(false);
  // Fourteen frames reach 0.233 s, just short of the quarter. The event at time 0 has already
  // fired, although playback starts on it and does not cross it from before.
  frames(14);
  EXPECT_EQ(journal(), (std::vector<std::string>{"start"}));
  frames(1);  // 0.25 s
  EXPECT_EQ(journal(), (std::vector<std::string>{"start", "quarter"}));
  frames(45);  // the last frame reaches the end of the clip
  EXPECT_EQ(journal(), (std::vector<std::string>{"start", "quarter", "half-a", "half-b", "end"}));
  // The clip now rests at its end, and staying there must not fire the last event again.
  frames(60);
  EXPECT_EQ(journal().size(), 5U);
}

TEST_F(AnimatorEventTest, aLongFrameFiresEveryEventItJumpsOverInOrder) {
  with_events(false);
  // A single frame of 0.6 s passes the events at 0, 0.25 and 0.5, and all of them must fire in
  // time order.
  runtime.advance(0.6);
  EXPECT_EQ(journal(), (std::vector<std::string>{"start", "quarter", "half-a", "half-b"}));
  runtime.advance(5.0);
  runtime.advance(5.0);
  EXPECT_EQ(journal(), (std::vector<std::string>{"start", "quarter", "half-a", "half-b", "end"}));
}

TEST_F(AnimatorEventTest, loopingClipFiresItsEventsEveryCycle) {
  with_events(true);
  // The clip runs from 0 to 2.5 s. It meets "start" at 0, 1 and 2, "half-a" at 0.5, 1.5 and 2.5,
  // and "end" only at 1 and 2.
  frames(150);  // 2.5 cycles
  const auto count = [&](const char* what) { return std::count(journal().begin(), journal().end(), what); };
  EXPECT_EQ(count("start"), 3);
  EXPECT_EQ(count("quarter"), 3);
  EXPECT_EQ(count("half-a"), 3);
  EXPECT_EQ(count("end"), 2);
  // One frame spanning two whole cycles fires each of their events once per cycle.
  runtime.advance(2.0);
  // That one frame went from 2.5 to 4.5 s and passed the half at 3.5 and 4.5, which adds two to
  // the earlier three.
  EXPECT_EQ(count("half-b"), 5);
}

TEST_F(AnimatorEventTest, anEventThatDisablesTheAnimatorEndsItsStepAndHoldsThePose) {
  Animator& animator = with_events(false);
  // Added after the other two events at 0.5, so both of those fire first and this one is the last
  // of the step.
  events_clip_->add_event(0.5, "Recorder.StopAnimator");
  runtime.advance(0.75);
  EXPECT_EQ(journal(), (std::vector<std::string>{"start", "quarter", "half-a", "half-b", "stop"}));
  EXPECT_FALSE(animator.enabled());
  const float held = animator.object().find_child("Arm")->local_position().x;
  frames(60);
  // Compared exactly, since a disabled animator must not write to the arm at all. The "end" event
  // stays unfired for the same reason.
  EXPECT_EQ(animator.object().find_child("Arm")->local_position().x, held);
  EXPECT_EQ(journal().size(), 5U);
}

TEST_F(AnimatorTest, boolParametersDriveTransitionsFromAControllerFile) {
  const auto doc = nlohmann::json::parse(R"({
    "clips": [
      { "name": "Idle", "loop": true, "length": 1,
        "tracks": [ { "path": "Arm", "property": "position", "keys": [[0, [0, 0, 0]]] } ] },
      { "name": "Press", "length": 0.5,
        "tracks": [ { "path": "Arm", "property": "position", "keys": [[0, [0, 0, 0]], [0.5, [0, -5, 0]]] } ],
        "events": [ { "time": 0.5, "handler": "Animator.set_false", "arg": "Clicked" } ] } ],
    "controllers": [
      { "name": "Button", "default": "Idle", "parameters": { "Clicked": false },
        "states": [ { "name": "Idle", "clip": "Idle" }, { "name": "Press", "clip": "Press" } ],
        "transitions": [ { "from": "Idle", "to": "Press", "when": "Clicked" },
                         { "from": "Press", "to": "Idle", "when": "Clicked", "is": false } ] } ]
  })");
  // The count takes in both kinds of asset: two clips and one controller.
  ASSERT_EQ(load_animation_clips(doc, runtime.assets()), 3);
  SceneObject& root = rig();
  auto& animator = root.add_component<Animator>();
  animator.controller = runtime.assets().find_as<AnimatorController>("Button");
  frames(10);
  EXPECT_EQ(animator.current_state(), "Idle");
  animator.set_bool("Clicked", true);
  frames(1);
  EXPECT_EQ(animator.current_state(), "Press");
  // With the frame that entered the state this makes 15, or 0.25 s, halfway to -5. The entering
  // frame therefore already counts towards the new clip.
  frames(14);
  EXPECT_NEAR(root.find_child("Arm")->local_position().y, -2.5F, 1e-4F);
  frames(15);  // the press ends; its last event clears the parameter
  EXPECT_FALSE(animator.get_bool("Clicked"));
  // The event clears the parameter after this frame's transitions were looked at, so the state
  // changes one frame later.
  EXPECT_EQ(animator.current_state(), "Press");
  frames(1);
  EXPECT_EQ(animator.current_state(), "Idle");
  // Idle has a single key for the arm at the origin, and that key is what brings it back from -5.
  EXPECT_EQ(root.find_child("Arm")->local_position().y, 0.0F);
}

TEST_F(AnimatorTest, finishedStateFollowsItsOnFinishTransition) {
  SceneObject& root = rig();
  auto intro = sweep(false);
  auto idle = std::make_shared<AnimationClip>("Rest", 1.0, true);
  idle->add_track(AnimationTrack::position("Arm", {{0.0, Vec3(0.0F, 1.0F, 0.0F)}}));
  // The state gets a bare pointer, so the clip is kept here. sweep() already did the same for the
  // first one.
  clips_.push_back(idle);
  auto& animator = root.add_component<Animator>();
  animator.add_state("Intro", intro.get());
  animator.add_state("Rest", idle.get());
  // Names no parameter and sets the finish flag instead, so the clip's end is what triggers the
  // move.
  animator.add_transition(AnimatorTransition{"Intro", "Rest", "", true});
  frames(60);
  // The clip ends in frame 60 but the state remains for that frame. The transition is taken in the
  // next one.
  EXPECT_EQ(animator.current_state(), "Intro");
  EXPECT_TRUE(animator.finished());
  frames(1);
  EXPECT_EQ(animator.current_state(), "Rest");
  // An unknown state name is refused, and what is playing goes on.
  EXPECT_FALSE(animator.play("Nonexistent"));
  EXPECT_EQ(animator.current_state(), "Rest");
}

// A way to hold an animation where it is, and the way to let it go again.
struct HoldCase {
  const char* name;
  // Plain function pointers, which the lambdas below convert to because they capture nothing.
  void (*hold)(Runtime&, Animator&);
  void (*release)(Runtime&, Animator&);
};
TR_PRINT_CASE_BY_NAME(HoldCase)

class AnimatorHoldTest : public AnimatorTest, public ::testing::WithParamInterface<HoldCase> {};

TEST_P(AnimatorHoldTest, disabledAnimatorAndStoppedTimeHoldThePose) {
  const HoldCase& c = GetParam();
  SceneObject& root = rig();
  auto clip = sweep(false);
  clip->add_event(0.5, "Recorder.Note", std::string("half"));
  Animator& animator = animate(root, clip);
  frames(15);
  c.hold(runtime, animator);
  // A full second passes under the hold. If it counted, the clip would run to its end and the
  // event at 0.5 would fire.
  frames(60);
  EXPECT_NEAR(animator.state_time(), 0.25, 1e-9);
  EXPECT_NEAR(root.find_child("Arm")->local_position().x, 2.5F, 1e-4F);
  EXPECT_TRUE(recorder_->journal.empty());
  c.release(runtime, animator);
  // From 0.25 s, 15 more frames lead to 0.5 s, which puts the arm at 5 and fires the event once.
  frames(15);  // resumes where it was held
  EXPECT_NEAR(root.find_child("Arm")->local_position().x, 5.0F, 1e-4F);
  EXPECT_EQ(recorder_->journal, (std::vector<std::string>{"half"}));
}

INSTANTIATE_TEST_SUITE_P(Holds, AnimatorHoldTest,
                         ::testing::Values(HoldCase{"disabled", [](Runtime&, Animator& a) { a.set_enabled(false); },
                                                    [](Runtime&, Animator& a) { a.set_enabled(true); }},
                                           HoldCase{"time scale 0",
                                                    [](Runtime& r, Animator&) { r.set_time_scale(0.0); },
                                                    [](Runtime& r, Animator&) { r.set_time_scale(1.0); }}),
                         CaseNamer{});

TEST_F(AnimatorTest, templateCopiesAnimateTheirOwnTree) {
  auto prototype = std::make_shared<SceneObject>("Walker");
  prototype->add_child("Arm");
  auto& animator = prototype->add_component<Animator>();
  animator.clip = sweep(true).get();
  runtime.active_scene()->add_template(prototype);
  SceneObject& first = runtime.copy_template(*prototype, Vec3(0.0F), Quat(1.0F, 0.0F, 0.0F, 0.0F));
  frames(30);
  SceneObject& second = runtime.copy_template(*prototype, Vec3(0.0F), Quat(1.0F, 0.0F, 0.0F, 0.0F));
  frames(15);
  // The first copy has played 45 frames and the second 15, so the same clip stands at 0.75 s in
  // one and 0.25 s in the other. Playback time belongs to the animator, not to the clip.
  EXPECT_NEAR(first.find_child("Arm")->local_position().x, 7.5F, 1e-4F);
  EXPECT_NEAR(second.find_child("Arm")->local_position().x, 2.5F, 1e-4F);
  // The template itself stays at its starting pose, so later copies do not begin partway through.
  EXPECT_EQ(prototype->find_child("Arm")->local_position().x, 0.0F);
}

TEST_F(AnimatorTest, malformedAnimationDataIsLoggedAndSkipped) {
  const auto doc = nlohmann::json::parse(R"({
    "clips": [
      { "length": 1 },
      { "name": "Good", "length": 1,
        "tracks": [ { "path": "Arm", "property": "position", "keys": [[0, [0, 0, 0]], [1, [1, 0, 0]]] },
                    { "path": "Arm", "property": "position", "keys": [[0, true]] },
                    { "path": "Arm", "property": "wobble", "keys": [[0, 1]] },
                    { "path": "Arm", "property": "Gauge.fill_amount", "keys": [[0, "full"]] } ],
        "events": [ { "time": 0.5 }, { "time": 2, "handler": "Recorder.Note", "arg": "late" } ] } ],
    "controllers": [
      { "name": "Empty", "states": [] },
      { "name": "Partial", "states": [ { "name": "A", "clip": "Unknown" } ],
        "transitions": [ { "to": "A" } ] } ]
  })");
  // The clip without a name and the controller without states are dropped whole, and the other two
  // load without their bad parts.
  EXPECT_EQ(load_animation_clips(doc, runtime.assets()), 2);  // Good and Partial
  const auto* good = runtime.assets().find_as<AnimationClip>("Good");
  ASSERT_NE(good, nullptr);
  // Three of the four tracks are rejected: a flag where a position is needed, an unknown property
  // and a key with text as its value.
  EXPECT_EQ(good->tracks().size(), 1U);
  // The event without a handler is dropped. The one at time 2 is kept but moved to 1, the length
  // of the clip.
  ASSERT_EQ(good->events().size(), 1U);
  EXPECT_EQ(good->events()[0].time, 1.0);  // clamped into the clip
  const auto* partial = runtime.assets().find_as<AnimatorController>("Partial");
  ASSERT_NE(partial, nullptr);
  // A state that names an unknown clip is kept without one, so the controller still has its state.
  EXPECT_FALSE(partial->states.at(0).clip);
  EXPECT_TRUE(partial->transitions.empty());
  for (const char* message :
       {"clip 0: has no name", "keys must be [x, y, z]", "unknown property \"wobble\"", "is not [time, value]",
        "needs a time and a \"Type.Handler\"", "controller Empty", "no clip \"Unknown\"", "needs \"to\" and either"}) {
    EXPECT_GE(log_count(message), 1U) << message;
  }
  // A file that cannot be read counts as nothing loaded and leaves a log line, without raising an
  // error.
  EXPECT_EQ(load_animation_file("/nonexistent/animations.json", runtime.assets()), 0);
  EXPECT_GE(log_count("cannot be read"), 1U);
}

}  // namespace
}  // namespace tr::test
