/*
 * Adds the harness commands that check or wait on the running game's services and its data folder.
 * add_service_commands registers each handler under its phrase, and the harness passes it the
 * remaining arguments. Handlers check their arguments first; those that need the game then ask
 * started() for it and return at once when it gives null. An expectation that does not hold goes
 * to fail(), while bad usage, a service the game does not run or a wait that ran out goes to
 * error(). Two handlers, ads_dismiss and settle, advance frames themselves, so game time moves
 * while they wait.
 */
#include "platform/automation/ServiceCommands.h"

#include <chrono>
#include <cmath>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "platform/ads/HouseAds.h"
#include "platform/analytics/AnalyticsService.h"
#include "platform/automation/Harness.h"

namespace tr {

namespace {

using Args = std::vector<ScriptToken>;

// How long the harness waits, in simulated seconds, for an ad's close or skip button.
constexpr double kAdCloseBound = 120.0;
// Frames without a web request in flight before the game counts as settled.
constexpr int kSettledFrames = 60;

// Default clock for settle. It is monotonic, so a change of the system's date cannot stretch or
// cut short a wait; only differences between readings mean anything.
double steady_seconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The file NAME names in the data folder, or nullopt after reporting why it may not
// be read: the name must stay inside the folder.
std::optional<std::filesystem::path> data_file(Harness& h, const std::string& name) {
  if (h.data_dir().empty()) {
    h.error("expect file: the harness has no data folder");
    return std::nullopt;
  }
  const std::filesystem::path relative(name);
  if (name.empty()) {
    h.error("expect file: the file name is empty");
    return std::nullopt;
  }
  // Both tests are needed: on Windows "C:x" has a root name but no root directory, and "\x" the
  // reverse. Joining a rooted name with operator/ could discard the data folder.
  if (relative.has_root_name() || relative.has_root_directory()) {
    h.error("expect file: \"" + name + "\" is absolute; name a file inside the data folder");
    return std::nullopt;
  }
  // Compares whole path parts, so "a..b" is accepted, while "logs/../x" is refused although it
  // would end up inside the folder.
  for (const auto& part : relative) {
    if (part == "..") {
      h.error("expect file: \"" + name + "\" climbs out of the data folder (..)");
      return std::nullopt;
    }
  }
  return h.data_dir() / relative;
}

void expect_file(Harness& h, const Args& args) {
  constexpr const char* kUsage = "expect file \"NAME\" exists|absent|contains \"TEXT\"";
  if (!h.expect_args(args, 2, 3, kUsage)) {
    return;
  }
  const std::string& verb = args[1].text;
  const bool contains = verb == "contains";
  // The last test ties the argument count to the verb: contains needs exactly three arguments and
  // the others exactly two. A quoted verb is refused as well.
  if (args[1].quoted || (verb != "exists" && verb != "absent" && !contains) || (args.size() == 3) != contains) {
    h.error(std::string("usage: ") + kUsage);
    return;
  }
  const auto path = data_file(h, args[0].text);
  if (!path) {
    return;
  }
  // With an error code the query does not throw; a path that cannot be examined counts as not
  // existing, and so does a directory.
  std::error_code ec;
  const bool exists = std::filesystem::is_regular_file(*path, ec);
  const std::string name = "file \"" + args[0].text + "\"";
  if (verb == "exists" || verb == "absent") {
    const bool want = verb == "exists";
    exists == want ? h.pass()
                   : h.fail(name + (want ? ": expected it to exist, found none" : ": expected none, found one"));
    return;
  }
  if (!exists) {
    h.fail(name + ": expected it to contain \"" + args[2].text + "\", found no such file");
    return;
  }
  // Binary mode keeps line endings as stored, so the search and the reported byte count work on
  // the file's real content.
  std::ifstream in(*path, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (!in && !in.eof()) {
    h.error(name + ": cannot be read");
    return;
  }
  text.find(args[2].text) != std::string::npos
      ? h.pass()
      : h.fail(name + ": expected it to contain \"" + args[2].text + "\" (" + std::to_string(text.size()) + " bytes)");
}

void expect_event(Harness& h, const Args& args) {
  if (!h.expect_args(args, 1, 1, "expect event \"NAME\"")) {
    return;
  }
  Runtime* rt = h.started();
  if (rt == nullptr) {
    return;
  }
  const auto* analytics = rt->system<AnalyticsService>();
  if (analytics == nullptr) {
    h.error("the game runs no analytics service");
    return;
  }
  if (analytics->was_sent(args[0].text)) {
    h.pass();
    return;
  }
  // The failure message lists what was sent instead, in the form "a", "b", so that a misspelt name
  // shows up at once.
  std::string sent;
  for (const std::string& name : analytics->sent()) {
    sent += (sent.empty() ? "\"" : ", \"") + name + "\"";
  }
  h.fail("expected event \"" + args[0].text + "\" sent, found " + (sent.empty() ? std::string("none") : sent) +
         (analytics->enabled() ? "" : " (analytics is switched off in this build)"));
}

void ads_dismiss(Harness& h, const Args& args) {
  if (!h.expect_args(args, 0, 0, "ads dismiss")) {
    return;
  }
  Runtime* rt = h.started();
  if (rt == nullptr) {
    return;
  }
  auto* ads = rt->system<HouseAds>();
  if (ads == nullptr) {
    h.error("the game runs no ads service");
    return;
  }
  // No panel is neither a pass nor an error, so scenarios may call this unconditionally.
  if (ads->showing().kind == HouseAds::PanelKind::None) {
    return;
  }
  // The player waits for the close (or skip) button; a count-down may end the panel
  // on its own meanwhile, which leaves nothing to close.
  const double give_up = rt->time().unscaled_time + kAdCloseBound;
  // showing() is asked again on each turn because a frame may enable the button or end the panel.
  while (ads->showing().kind != HouseAds::PanelKind::None && !ads->showing().can_close) {
    if (rt->time().unscaled_time >= give_up) {
      h.error("ads dismiss: the " + std::string(to_string(ads->showing().kind)) + " ad could not be closed within " +
              std::to_string(int(kAdCloseBound)) + " s");
      return;
    }
    h.advance_frames(1);
  }
  // The loop also ends when the panel has gone by itself, so the kind is tested again before
  // closing.
  if (ads->showing().kind != HouseAds::PanelKind::None && !ads->close_showing()) {
    h.error("ads dismiss: the ad would not close");
    return;
  }
  // Its notifications arrive at the end of a frame.
  h.advance_frames(1);
}

void settle(Harness& h, const Args& args, const RealClock& clock) {
  if (!h.expect_args(args, 1, 1, "settle SECONDS")) {
    return;
  }
  const auto seconds = Harness::parse_number(args[0].text);
  if (!seconds || *seconds <= 0) {
    h.error("settle takes a positive number of real seconds, got " + args[0].text);
    return;
  }
  Runtime* rt = h.started();
  if (rt == nullptr) {
    return;
  }
  // The limit is in real seconds although the loop steps simulated frames, since web requests take
  // real time to finish.
  const double deadline = clock() + *seconds;
  int quiet = 0;
  // The quiet frames must be consecutive: a request seen after 59 of them sets the count back to
  // 0, and 60 more are needed. The deadline is tested only while a request is in flight, so a
  // quiet stretch may finish after it.
  while (quiet < kSettledFrames) {
    const int in_flight = rt->web_requests_in_flight();
    if (in_flight > 0) {
      quiet = 0;
      if (clock() >= deadline) {
        h.error("settle: " + std::to_string(in_flight) + " web request" + (in_flight == 1 ? " is" : "s are") +
                " still in flight after " + args[0].text + " s of real time");
        return;
      }
    } else {
      ++quiet;
    }
    h.advance_frames(1);
  }
}

}  // namespace

void add_service_commands(Harness& harness, RealClock real_clock) {
  // Calling an empty std::function throws, so the default is put in before the clock is stored.
  if (!real_clock) {
    real_clock = steady_seconds;
  }
  harness.add_command("expect file", expect_file);
  harness.add_command("expect event", expect_event);
  harness.add_command("ads dismiss", ads_dismiss);
  // The lambda owns the clock, which therefore outlives this call, and supplies the third
  // parameter that the other handlers do not have.
  harness.add_command("settle",
                      [clock = std::move(real_clock)](Harness& h, const Args& args) { settle(h, args, clock); });
}

}  // namespace tr
