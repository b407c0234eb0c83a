/*
 * Lets a scenario check what the player is shown (toast, colours, quality level, control mode,
 * ads) and steer the ad service and the quality steps. A handler checks its word count, then
 * reaches the game through started() or service(). In the expect commands a mismatch is a failure,
 * while malformed words or a game that is not running are errors. The commands that change
 * something stay silent on success.
 */
#include "platform/automation/PresentationCommands.h"

#include <array>
#include <charconv>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ads/HouseAds.h"
#include "platform/automation/Harness.h"
#include "platform/render/AdaptiveQuality.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toast.h"

namespace tr {

namespace {

// Allowed difference per channel, so a script can write rounded decimals: 0.333 matches a channel
// of one third, 0.33 does not.
constexpr double kColorTolerance = 1e-3;

using Args = std::vector<ScriptToken>;

// Finds a system of the running game; the text in what serves only the error message. Null means
// the error is already reported, by started() or here, so callers return without adding another.
template <class T>
T* service(Harness& h, const char* what) {
  Runtime* rt = h.started();
  if (rt == nullptr) {
    return nullptr;
  }
  T* found = rt->system<T>();
  if (found == nullptr) {
    h.error(std::string("the game runs no ") + what);
  }
  return found;
}

// Lists the channels in the R G B A order that expect color takes, so a found colour can be
// compared with the script line word by word.
std::string describe_color(const Color& c) {
  return describe_value(c.r) + " " + describe_value(c.g) + " " + describe_value(c.b) + " " + describe_value(c.a);
}

// The colour a field shows: a colour field itself, or the colour of the text or image
// it refers to (a scene object: its text, else its image).
std::optional<Color> shown_color(const Value& value) {
  if (value.is<Color>()) {
    return value.as<Color>();
  }
  if (!value.is<Entity*>()) {
    return std::nullopt;
  }
  Entity* entity = value.as<Entity*>();
  // A reference straight to a text or image is tried before its object's components: a path ending
  // at an image gives that image's colour even when the same object also has a text. A null
  // reference fails both casts and falls through.
  if (auto* text = dynamic_cast<Text*>(entity)) {
    return text->color;
  }
  if (auto* image = dynamic_cast<Image*>(entity)) {
    return image->color;
  }
  // Any other component is judged through the scene object it belongs to.
  if (SceneObject* object = Harness::object_of(value)) {
    if (auto* text = object->get_component<Text>()) {
      return text->color;
    }
    if (auto* image = object->get_component<Image>()) {
      return image->color;
    }
  }
  return std::nullopt;
}

// Read in both directions, word to mode and mode to word, so the two cannot disagree. A new mode
// needs a row here, a larger array count, and its word in the usage and error texts of
// expect_control_mode.
constexpr std::array<std::pair<std::string_view, ControlMode>, 4> kModes{{
    {"buttons", ControlMode::Buttons},
    {"wheel", ControlMode::Wheel},
    {"tilt", ControlMode::Tilt},
    {"joystick", ControlMode::Joystick},
}};

// Used for the failure message only; a mode without a row in kModes shows as "unknown" there.
std::string_view mode_name(ControlMode mode) {
  for (const auto& [name, m] : kModes) {
    if (m == mode) {
      return name;
    }
  }
  return "unknown";
}

void expect_toast(Harness& h, const Args& args) {
  if (!h.expect_args(args, 1, 1, "expect toast \"TEXT\"")) {
    return;
  }
  auto* toast = service<Toast>(h, "toast service");
  if (toast == nullptr) {
    return;
  }
  const ToastMessage* showing = toast->current();
  // No toast at all is a failed expectation, not an error: the line is well formed and the game
  // simply shows something else.
  if (showing == nullptr) {
    h.fail("expected toast \"" + args[0].text + "\", no toast is showing");
    return;
  }
  // The whole text has to match exactly, including case and spaces.
  showing->text == args[0].text ? h.pass()
                                : h.fail("expected toast \"" + args[0].text + "\", found \"" + showing->text + "\"");
}

void expect_color(Harness& h, const Args& args) {
  if (!h.expect_args(args, 5, 5, "expect color PATH R G B A")) {
    return;
  }
  // The four numbers are parsed before the path is read, so a malformed colour is reported as an
  // error whatever the path holds.
  std::array<float, 4> want{};
  for (std::size_t i = 0; i < want.size(); ++i) {
    const auto v = Harness::parse_number(args[i + 1].text);
    if (!v) {
      h.error("expect color takes four numbers, got " + args[i + 1].text);
      return;
    }
    want[i] = static_cast<float>(*v);
  }
  const auto value = h.read_path(args[0].text);
  // read_path has already reported why there is no value.
  if (!value) {
    return;
  }
  const auto found = shown_color(*value);
  if (!found) {
    h.fail(args[0].text + ": refers to no text or image");
    return;
  }
  const std::array<float, 4> have{found->r, found->g, found->b, found->a};
  bool same = true;
  for (std::size_t i = 0; i < have.size(); ++i) {
    // Every channel has to be within the tolerance, alpha included; one channel that is off fails
    // the whole colour.
    same = same && std::abs(static_cast<double>(have[i]) - want[i]) <= kColorTolerance;
  }
  const Color expected{want[0], want[1], want[2], want[3]};
  same ? h.pass()
       : h.fail(args[0].text + ": expected colour " + describe_color(expected) + ", found " + describe_color(*found));
}

void expect_quality(Harness& h, const Args& args) {
  if (!h.expect_args(args, 1, 1, "expect quality LEVEL")) {
    return;
  }
  const auto level = Harness::parse_number(args[0].text);
  // Whole values pass however they are written, 2.0 as well as 2, while 2.5 is an error.
  // parse_number limits the size to kNumberLimit, so the cast to int below cannot overflow. A
  // level the game does not have is not refused here; it just fails to match.
  if (!level || *level != std::floor(*level)) {
    h.error("expect quality takes a level number, got " + args[0].text);
    return;
  }
  Runtime* rt = h.started();
  if (rt == nullptr) {
    return;
  }
  const int found = rt->globals().quality_level;
  found == static_cast<int>(*level)
      ? h.pass()
      : h.fail("expected quality level " + args[0].text + ", found " + std::to_string(found));
}

// Holds STEPS of the adaptation's steps at the level in force, as a slow machine would
// make the running game give them up (0 takes them all back). Nothing adapts under the
// harness, so the steps stay until the level changes.
void adapt_quality_command(Harness& h, const Args& args) {
  if (!h.expect_args(args, 1, 1, "adapt-quality STEPS")) {
    return;
  }
  Runtime* rt = h.started();
  if (rt == nullptr) {
    return;
  }
  // The upper bound depends on the level in force, so the runtime is needed before the word can be
  // judged. If the level has 3 steps, 0 to 3 are accepted, and 4, -1 or 1.5 are errors.
  const int most = AdaptiveQuality::step_count(rt->globals().quality_level);
  const auto steps = Harness::parse_number(args[0].text);
  if (!steps || *steps != std::floor(*steps) || *steps < 0 || *steps > most) {
    h.error("adapt-quality takes a number of steps from 0 to " + std::to_string(most) + " at quality level " +
            std::to_string(rt->globals().quality_level) + ", got " + args[0].text);
    return;
  }
  // Replaces the count rather than adding to it: 2 followed by 1 leaves 1 step held.
  rt->globals().quality_steps = static_cast<int>(*steps);
}

void expect_control_mode(Harness& h, const Args& args) {
  if (!h.expect_args(args, 1, 1, "expect control-mode buttons|wheel|tilt|joystick")) {
    return;
  }
  std::optional<ControlMode> want;
  for (const auto& [name, mode] : kModes) {
    if (args[0].text == name) {
      want = mode;
    }
  }
  // Checked before the game is asked for, so a misspelled mode is reported as such even before
  // start.
  if (!want) {
    h.error("expect control-mode takes buttons, wheel, tilt or joystick, got " + args[0].text);
    return;
  }
  Runtime* rt = h.started();
  if (rt == nullptr) {
    return;
  }
  const ControlMode found = rt->globals().control_mode;
  found == *want ? h.pass()
                 : h.fail("expected control mode " + args[0].text + ", found " + std::string(mode_name(found)));
}

void expect_ad(Harness& h, const Args& args) {
  if (!h.expect_args(args, 1, 1, "expect ad none|interstitial|rewarded|video")) {
    return;
  }
  const std::string& want = args[0].text;
  // Without this check a misspelled kind would count as a failed expectation and look like a fault
  // in the game instead of in the script.
  if (want != "none" && want != "interstitial" && want != "rewarded" && want != "video") {
    h.error("expect ad takes none, interstitial, rewarded or video, got " + want);
    return;
  }
  auto* ads = service<HouseAds>(h, "ads service");
  if (ads == nullptr) {
    return;
  }
  // The comparison is between words, so the kinds accepted above have to stay spelled as to_string
  // spells them, or the expectation could never pass.
  const std::string found = to_string(ads->showing().kind);
  found == want ? h.pass() : h.fail("expected ad " + want + " showing, found " + found);
}

void expect_banner(Harness& h, const Args& args) {
  if (!h.expect_args(args, 1, 1, "expect banner none|top|bottom")) {
    return;
  }
  const std::string& want = args[0].text;
  if (want != "none" && want != "top" && want != "bottom") {
    h.error("expect banner takes none, top or bottom, got " + want);
    return;
  }
  auto* ads = service<HouseAds>(h, "ads service");
  if (ads == nullptr) {
    return;
  }
  // Visibility is asked first because a hidden banner counts as none whatever position it is set
  // to.
  const std::string found = !ads->banner_visible()                                    ? "none"
                            : ads->banner_position() == HouseAds::BannerPosition::Top ? "top"
                                                                                      : "bottom";
  found == want ? h.pass() : h.fail("expected banner " + want + ", found " + found);
}

void ads_fill(Harness& h, const Args& args) {
  if (!h.expect_args(args, 1, 1, "ads fill PERCENT")) {
    return;
  }
  const auto percent = Harness::parse_number(args[0].text);
  if (!percent || *percent < 0 || *percent > 100) {
    h.error("ads fill takes a percentage from 0 to 100, got " + args[0].text);
    return;
  }
  if (auto* ads = service<HouseAds>(h, "ads service")) {
    // The script gives a percentage and the service takes a fraction: 25 becomes 0.25, and both
    // ends, 0 and 100, are allowed.
    ads->set_fill_rate(*percent / 100.0);
  }
}

void ads_latency(Harness& h, const Args& args) {
  if (!h.expect_args(args, 1, 1, "ads latency SECONDS")) {
    return;
  }
  const auto seconds = Harness::parse_number(args[0].text);
  // Zero is accepted, and parse_number already turns away anything above kNumberLimit.
  if (!seconds || *seconds < 0) {
    h.error("ads latency takes a number of seconds, got " + args[0].text);
    return;
  }
  if (auto* ads = service<HouseAds>(h, "ads service")) {
    ads->set_load_delay(*seconds);
  }
}

void ads_close(Harness& h, const Args& args) {
  if (!h.expect_args(args, 0, 0, "ads close")) {
    return;
  }
  // The condition itself closes the ad; the null test has to come first, as service() has already
  // reported a missing ads service. A refusal is an error, so a script cannot go on as if the ad
  // were gone.
  if (auto* ads = service<HouseAds>(h, "ads service"); ads != nullptr && !ads->close_showing()) {
    h.error("ads close: no ad is showing that can be closed now");
  }
}

void ads_reward(Harness& h, const Args& args) {
  if (!h.expect_args(args, 0, 0, "ads reward")) {
    return;
  }
  // Works like ads_close: the call in the condition finishes the reward, and a false result means
  // there was nothing to finish.
  if (auto* ads = service<HouseAds>(h, "ads service"); ads != nullptr && !ads->finish_showing_reward()) {
    h.error("ads reward: no rewarded ad or video is showing");
  }
}

}  // namespace

// Names of two words are registered whole, and the handlers get only the words after both:
// expect_toast finds its text at args[0].
void add_presentation_commands(Harness& harness) {
  harness.add_command("expect toast", expect_toast);
  harness.add_command("expect color", expect_color);
  harness.add_command("expect quality", expect_quality);
  harness.add_command("adapt-quality", adapt_quality_command);
  harness.add_command("expect control-mode", expect_control_mode);
  harness.add_command("expect ad", expect_ad);
  harness.add_command("expect banner", expect_banner);
  harness.add_command("ads fill", ads_fill);
  harness.add_command("ads latency", ads_latency);
  harness.add_command("ads close", ads_close);
  harness.add_command("ads reward", ads_reward);
}

}  // namespace tr
