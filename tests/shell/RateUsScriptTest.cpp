/*
 * Exercises the rating dialog: tapping stars sets a rating and lights the row, and submitting
 * closes the dialog and either opens the store page or shows a thank-you panel that hides itself
 * after two seconds. RateUsDialog builds the scene and turns the star sprites into a short text
 * that the tables can state. Ratings are zero-based star indexes, so a Count of 3 means four stars
 * and is the lowest that goes to the store. The script checks and darkens its row when it starts,
 * so the stars have to be in place before the first frame.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/ui/Image.h"
#include "shell/RateUsScript.h"
#include "tests/support/NamedCases.h"
#include "tests/support/TestRuntime.h"

namespace tr::test {
namespace {

constexpr int kNoStar = -1;  // in a tap sequence: not a star, the row is cleared
constexpr int kStarCount = 5;

// The dialog as the main menu holds it: the script on the dialog panel with its star
// buttons, and the thank-you panel beside it, hidden.
class RateUsDialog : public TestRuntime {
 public:
  // Fewer stars than kStarCount build a short row. The callback runs once the scene is complete
  // but before the first frame, the last chance to change what the script finds at its start.
  explicit RateUsDialog(int stars = kStarCount, const std::function<void(RateUsDialog&)>& before_start = {}) {
    // Only the identity of the two sprites matters, since the row is read by comparing pointers.
    empty = std::make_shared<Sprite>("StarEmpty", nullptr);
    filled = std::make_shared<Sprite>("StarFilled", nullptr);
    Scene& scene = *runtime.active_scene();
    SceneObject& panel = scene.create_object("RateUsPanel");
    SceneObject& thanks = scene.create_object("RatingSubmittedPanel");
    thanks.set_active(false);
    script = &panel.add_component<RateUsScript>();
    script->Empty = empty.get();
    script->Filled = filled.get();
    script->Rate_UsPanel = &panel;
    script->RatingSubmittedPanel = &thanks;
    for (int i = 0; i < stars; ++i) {
      SceneObject& star = panel.add_child("Star" + std::to_string(i + 1));
      // Beginning with lit stars makes a dark row after the first frame proof that the start
      // cleared it.
      star.add_component<Image>().sprite = filled.get();  // the scene's look before the start
      script->Stars.emplace_back(&star.add_component<Button>());
    }
    if (before_start) {
      before_start(*this);
    }
    frames(1);
  }

  // "x" for a lit star, "." for a dark one, left to right.
  [[nodiscard]] std::string row() const {
    std::string out;
    for (const auto& star : script->Stars) {
      const Sprite* s = star->object().get_component<Image>()->sprite.get();
      // A sprite that is neither of the two gives '?', so a wrong picture cannot pass as lit or
      // dark.
      out += s == filled.get() ? 'x' : (s == empty.get() ? '.' : '?');
    }
    return out;
  }
  void tap(const std::vector<int>& taps) {
    for (int t : taps) {
      // Only -1 means clear. Other negative values, such as the -2 in the table, go to the script
      // as they are to test its range check.
      if (t == kNoStar) {
        script->SetAllStarsToEmpty();
      } else {
        script->StarFunction(t);
      }
    }
  }
  [[nodiscard]] bool thanks_shown() const { return script->RatingSubmittedPanel->active_self(); }
  [[nodiscard]] bool dialog_shown() const { return script->Rate_UsPanel->active_self(); }

  std::shared_ptr<Sprite> empty;
  std::shared_ptr<Sprite> filled;
  RateUsScript* script = nullptr;
};

// Stars tapped in turn, the rating they set and the row as lit ('x') or dark ('.').
struct Taps {
  const char* name;
  std::vector<int> taps;
  // Zero-based, so 0 stands both for no tap and for a tap on the first star.
  std::int32_t count;
  const char* row;
};
TR_PRINT_CASE_BY_NAME(Taps)

const Taps kTaps[] = {
    {"no tap: the row starts dark", {}, 0, "....."},
    {"one star", {0}, 0, "x...."},
    {"three stars", {2}, 2, "xxx.."},
    {"five stars", {4}, 4, "xxxxx"},
    {"five then two: the higher stay lit", {4, 1}, 1, "xxxxx"},
    {"five, cleared, then two", {4, kNoStar, 1}, 1, "xx..."},
    {"index past the row does nothing", {5}, 0, "....."},
    {"negative index does nothing", {3, -2}, 3, "xxxx."},
};

class RateUsStarsTest : public ::testing::TestWithParam<Taps> {};

// A tap lights the stars up to its index and darkens none: 4 then 1 sets Count to 1 but leaves
// "xxxxx", while clearing in between gives "xx...". An index outside 0 to 4 changes neither, so 3
// then -2 keeps Count 3 and "xxxx.".
TEST_P(RateUsStarsTest, starsLightUpToTheTappedOneAndSetTheRating) {
  const Taps& c = GetParam();
  RateUsDialog d;
  d.tap(c.taps);
  EXPECT_EQ(d.script->Count, c.count);
  EXPECT_EQ(d.row(), c.row);
}

INSTANTIATE_TEST_SUITE_P(Taps, RateUsStarsTest, ::testing::ValuesIn(kTaps), CaseNamer{});

// Stars tapped before submitting and whether the rating goes to the store.
struct Submission {
  const char* name;
  std::vector<int> taps;
  bool to_store;
};
TR_PRINT_CASE_BY_NAME(Submission)

class RateUsSubmitTest : public ::testing::TestWithParam<Submission> {};

// Index 3 goes to the store and index 2 gets the thank-you panel. For 4 then 1 the last tap
// decides, even though all five stars are still lit.
TEST_P(RateUsSubmitTest, submitSendsHighRatingsToTheStoreAndThanksTheRest) {
  const Submission& c = GetParam();
  RateUsDialog d;
  // Set after the dialog has started, so the page opened must be built from the value at the time
  // of submitting.
  d.runtime.build_settings().application_id = "com.test.rated";
  d.tap(c.taps);
  d.script->SubmitButton();
  EXPECT_FALSE(d.dialog_shown());
  EXPECT_EQ(d.thanks_shown(), !c.to_store);
  EXPECT_EQ(d.runtime.host().last_opened(),
            c.to_store ? d.runtime.build_settings().app_details_address("com.test.rated") : "");
  // Either answer ends the main menu's prompt.
  EXPECT_EQ(d.store.get_int("RatingComplete"), 1);
}

INSTANTIATE_TEST_SUITE_P(Ratings, RateUsSubmitTest,
                         ::testing::Values(Submission{"no star tapped counts as one star", {}, false},
                                           Submission{"three stars", {2}, false}, Submission{"four stars", {3}, true},
                                           Submission{"five stars", {4}, true},
                                           Submission{"five then two", {4, 1}, false}),
                         CaseNamer{});

TEST(RateUsScriptTest, thankYouPanelHidesTwoSecondsOfGameTimeLater) {
  RateUsDialog d;
  d.script->SubmitButton();
  ASSERT_TRUE(d.thanks_shown());
  // 1.9 seconds before the pause and 0.2 after it make 2.1 seconds of game time. The three seconds
  // stepped at scale 0 do not count towards the two.
  d.seconds(1.9);
  EXPECT_TRUE(d.thanks_shown());
  d.runtime.set_time_scale(0.0);  // a pause holds it
  d.seconds(3.0);
  EXPECT_TRUE(d.thanks_shown());
  d.runtime.set_time_scale(1.0);
  d.seconds(0.2);
  EXPECT_FALSE(d.thanks_shown());
  EXPECT_FALSE(d.dialog_shown());
}

// The first showing would hide the panel at 2.0 seconds; the second, at 1.5, moves that to 3.5.
// The panel is therefore still up at 2.5 and gone at 3.7.
TEST(RateUsScriptTest, aSecondShowingKeepsThePanelForItsOwnTwoSeconds) {
  RateUsDialog d;
  d.script->ShowRatingSubmittedPanel();
  d.seconds(1.5);
  d.script->ShowRatingSubmittedPanel();
  d.seconds(1.0);  // 2.5 s after the first showing
  EXPECT_TRUE(d.thanks_shown());
  d.seconds(1.2);
  EXPECT_FALSE(d.thanks_shown());
}

TEST(RateUsScriptTest, aShortStarRowLightsWhatItHasAndIsReported) {
  // Cleared before the dialog is built, because the constructor steps the frame in which the short
  // row is reported.
  Log::global().clear_history();
  RateUsDialog d(3);
  EXPECT_TRUE(Log::global().contains("Stars lists 3 buttons, 5 are needed"));
  // The rating is checked against the five-star scale and not the length of the list, so index 4
  // counts with three buttons, lights all three and is high enough for the store.
  d.script->StarFunction(4);
  EXPECT_EQ(d.script->Count, 4);
  EXPECT_EQ(d.row(), "xxx");
  d.script->SubmitButton();
  EXPECT_EQ(d.runtime.host().last_opened(),
            d.runtime.build_settings().app_details_address(d.runtime.build_settings().application_id));
}

TEST(RateUsScriptTest, starsTheSceneLeftEmptyOrWithoutImagesAreSkipped) {
  Log::global().clear_history();
  Image* good = nullptr;
  // With no stars built by the fixture, the callback supplies the whole row: an empty entry, a
  // button without an Image and one complete star. It also hands out the good star's Image through
  // the captured pointer.
  RateUsDialog d(0, [&good](RateUsDialog& dialog) {
    Scene& scene = *dialog.runtime.active_scene();
    SceneObject& bare = scene.create_object("BareStar");
    SceneObject& lit = scene.create_object("GoodStar");
    good = &lit.add_component<Image>();
    dialog.script->Stars = {nullptr, &bare.add_component<Button>(), &lit.add_component<Button>()};
  });
  EXPECT_TRUE(Log::global().contains("Stars[0] is not set in the scene"));
  EXPECT_TRUE(Log::global().contains("star BareStar has no Image to light"));
  // Index 4 reaches past all three entries, so the tap has to step over the two that cannot be lit
  // to get to the last.
  d.script->StarFunction(4);
  EXPECT_EQ(good->sprite.get(), d.filled.get());
}

}  // namespace
}  // namespace tr::test
