/*
 * Checks when the runtime calls a component, in which order, and what becomes of objects,
 * references and components when something is disabled, destroyed or left behind by a scene
 * change. Probes write their label and the name of a lifecycle call into a shared journal, and the
 * tests compare it after moving time with frames() or advance(). Physics steps do not appear in
 * the journal, so they are read from the probe's own counter.
 */
#include <gtest/gtest.h>

#include "Probe.h"
#include "tests/support/NamedCases.h"

namespace tr::test {
namespace {

// Enables its target from its first physics step or its first frame call, as a game
// component would from a step, a trigger handler or its frame.
class Enabler final : public ComponentOf<Enabler> {
 public:
  static void describe(Describe<Enabler>& d) { d.name("Enabler"); }
  Ref<Probe> target;
  bool from_step = true;
  void on_physics_step() override {
    if (from_step) {
      enable();
    }
  }
  void on_frame() override {
    if (!from_step) {
      enable();
    }
  }

 private:
  // Clearing the target makes this happen once; later steps or frames find it null and leave the
  // probe as it is.
  void enable() {
    if (Probe* p = target.get()) {
      p->set_enabled(true);
      target = nullptr;
    }
  }
};

// Declared before the runtime so that it outlives the runtime's teardown calls.
struct Journal {
  std::vector<std::string> journal;
};

// Bases are destroyed from last to first, so the runtime goes while the journal still exists. A
// journal held as a member of this class would be gone before either.
class LifecycleTest : public ::testing::Test, public Journal, public RuntimeFixture {
 protected:
  Probe& probe_on(SceneObject& object, const std::string& label) {
    auto p = std::make_shared<Probe>();
    // Label and journal are set before attaching, because attaching to an active object can
    // already bring the first calls.
    p->label = label;
    p->journal = &journal;
    object.attach(p);
    return *p;
  }
};

TEST_F(LifecycleTest, callsComeInDocumentedOrder) {
  SceneObject& object = runtime.active_scene()->create_object("A");
  probe_on(object, "a");
  frames(1);
  EXPECT_EQ(journal, (std::vector<std::string>{"a:creation", "a:enabled", "a:start", "a:frame"}));
}

TEST_F(LifecycleTest, inactiveObjectGetsNoCallsUntilFirstActivation) {
  SceneObject& parent = runtime.active_scene()->create_object("Parent");
  parent.set_active(false);
  SceneObject& child = parent.add_child("Child");
  Probe& p = probe_on(child, "c");
  frames(3);
  EXPECT_TRUE(journal.empty());
  EXPECT_FALSE(child.active_in_hierarchy());
  parent.set_active(true);
  frames(1);
  EXPECT_EQ(journal, (std::vector<std::string>{"c:creation", "c:enabled", "c:start", "c:frame"}));
  EXPECT_EQ(p.frames, 1);
}

TEST_F(LifecycleTest, disablingStopsFramesAndReenablingDoesNotStartAgain) {
  SceneObject& object = runtime.active_scene()->create_object("A");
  Probe& p = probe_on(object, "a");
  frames(2);
  p.set_enabled(false);
  frames(2);
  EXPECT_EQ(p.frames, 2);
  object.set_active(false);
  p.set_enabled(true);  // still inactive: no calls
  frames(1);
  object.set_active(true);
  frames(1);
  EXPECT_EQ(p.frames, 3);
  EXPECT_EQ(std::count(journal.begin(), journal.end(), "a:start"), 1);
  EXPECT_EQ(std::count(journal.begin(), journal.end(), "a:creation"), 1);
  // The probe was enabled twice, at the beginning and when the object became active again;
  // enabling it under the inactive object made no call. Switching off the object while the probe
  // was already disabled adds no second disabled call.
  EXPECT_EQ(std::count(journal.begin(), journal.end(), "a:enabled"), 2);
  EXPECT_EQ(std::count(journal.begin(), journal.end(), "a:disabled"), 1);
}

TEST_F(LifecycleTest, destroyTakesEffectAtEndOfFrameWithDisabledThenDestruction) {
  SceneObject& object = runtime.active_scene()->create_object("A");
  probe_on(object, "a");
  SceneObject& child = object.add_child("B");
  probe_on(child, "b");
  frames(1);
  journal.clear();
  runtime.destroy(object);
  EXPECT_FALSE(object.destroyed());  // still there until the frame ends
  frames(1);
  // Both objects still get this last frame. Then the whole subtree is disabled, parent first,
  // before any destruction call is made.
  EXPECT_EQ(journal, (std::vector<std::string>{"a:frame", "b:frame", "a:disabled", "b:disabled", "a:destruction",
                                               "b:destruction"}));
  EXPECT_EQ(runtime.active_scene()->find("A"), nullptr);
}

// One frame of `seconds`: its physics steps enable the probe in the first of them;
// `steps` is how many of that frame's steps the probe then takes part in.
struct EnabledInStepCase {
  const char* name;
  double seconds;
  int steps;
};
TR_PRINT_CASE_BY_NAME(EnabledInStepCase)

class LifecycleStepTest : public LifecycleTest, public ::testing::WithParamInterface<EnabledInStepCase> {};

TEST_P(LifecycleStepTest, aComponentEnabledInAPhysicsStepStartsInThatFrameAndJoinsItsLaterSteps) {
  const EnabledInStepCase& c = GetParam();
  journal.clear();
  SceneObject& object = runtime.active_scene()->create_object(c.name);
  Probe& late = probe_on(object, "late");
  late.set_enabled(false);
  journal.clear();
  auto enabler = std::make_shared<Enabler>();
  enabler->target = &late;
  object.attach(enabler);
  // Runs a single frame of the given length. With three steps, the first enables the probe, which
  // starts before the second and takes part in two; with one step it starts after that step and
  // takes part in none.
  runtime.advance(c.seconds);
  EXPECT_EQ(journal, (std::vector<std::string>{"late:enabled", "late:start", "late:frame"}));
  EXPECT_EQ(late.steps, c.steps);
  EXPECT_EQ(late.frames, 1);
  runtime.destroy(object);
  frames(1);
}

INSTANTIATE_TEST_SUITE_P(Frames, LifecycleStepTest,
                         ::testing::Values(EnabledInStepCase{"one step: starts after the steps", Time::kFixedStep, 0},
                                           EnabledInStepCase{"three steps: starts before the second",
                                                             3 * Time::kFixedStep, 2}),
                         CaseNamer{});

TEST_F(LifecycleTest, aComponentEnabledInAFrameCallStartsAtTheNextFrame) {
  SceneObject& object = runtime.active_scene()->create_object("A");
  Probe& late = probe_on(object, "late");
  late.set_enabled(false);
  journal.clear();
  auto enabler = std::make_shared<Enabler>();
  enabler->target = &late;
  enabler->from_step = false;
  object.attach(enabler);
  frames(1);
  // The enabled call comes at once, but start and the first frame wait, so the probe does not join
  // a frame already under way.
  EXPECT_EQ(journal, (std::vector<std::string>{"late:enabled"}));
  frames(1);
  EXPECT_EQ(journal, (std::vector<std::string>{"late:enabled", "late:start", "late:frame"}));
}

TEST_F(LifecycleTest, physicsStepsFollowScaledTimeAtFixedRate) {
  SceneObject& object = runtime.active_scene()->create_object("A");
  Probe& p = probe_on(object, "a");
  // Sixty frames make one second and fifty steps, so a step is 0.02 s. At half speed the last
  // sixty frames cover 0.5 s of scaled time and add 25 steps.
  frames(60);  // one second
  EXPECT_EQ(p.steps, 50);
  runtime.set_time_scale(0.0);
  frames(60);
  EXPECT_EQ(p.steps, 50);
  EXPECT_EQ(p.frames, 120);  // frames go on while time stands still
  runtime.set_time_scale(0.5);
  frames(60);
  EXPECT_EQ(p.steps, 75);
}

TEST_F(LifecycleTest, referencesReadNullOnceTheTargetIsDestroyed) {
  SceneObject& a = runtime.active_scene()->create_object("A");
  SceneObject& b = runtime.active_scene()->create_object("B");
  Probe& p = probe_on(a, "a");
  Probe& q = probe_on(b, "b");
  p.target = &b;
  p.peer = &q;
  runtime.destroy(b);
  // Destruction waits for the end of the frame, so the references are read after one. The
  // component goes with its object, which clears peer too.
  frames(1);
  EXPECT_EQ(p.target.get(), nullptr);
  EXPECT_EQ(p.peer.get(), nullptr);
}

TEST_F(LifecycleTest, survivorsKeepTheirComponentsAcrossSceneChanges) {
  runtime.register_scene("Empty", SceneRecipe{{}, nullptr});
  SceneObject& keeper = runtime.active_scene()->create_object("Keeper");
  Probe& kept = probe_on(keeper, "k");
  SceneObject& other = runtime.active_scene()->create_object("Other");
  probe_on(other, "o");
  keeper.mark_survivor();
  ASSERT_TRUE(runtime.load_scene("Empty"));
  frames(2);
  EXPECT_EQ(runtime.active_scene()->name(), "Empty");
  // Both frames count, so the scene change cost the survivor none of its frame calls.
  EXPECT_EQ(kept.frames, 2);
  EXPECT_FALSE(kept.destroyed());
  EXPECT_NE(std::find(journal.begin(), journal.end(), "o:destruction"), journal.end());
  EXPECT_EQ(std::find(journal.begin(), journal.end(), "k:destruction"), journal.end());
}

TEST_F(LifecycleTest, staticInstanceClearsWhenItsSceneUnloads) {
  // A static outlives the scene and the runtime, so it must turn empty by itself when the probe is
  // destroyed rather than keep pointing at it.
  static Instance<Probe> instance;
  runtime.register_scene("Empty", SceneRecipe{{}, nullptr});
  SceneObject& object = runtime.active_scene()->create_object("A");
  instance = &probe_on(object, "a");
  ASSERT_TRUE(instance);
  runtime.load_scene("Empty");
  frames(1);
  EXPECT_FALSE(instance);
  EXPECT_EQ(instance.get(), nullptr);
}

}  // namespace
}  // namespace tr::test
