/*
 * Turns the scenario words pointer, scroll and key into calls on the running game's InputRouter.
 * Each handler checks its words first, then fetches the router, and touches input last, so a line
 * reported as an error sends no input. A handler that succeeds reports nothing and runs no frame;
 * later lines have to advance the game.
 */
#include "platform/automation/InputCommands.h"

#include <string>
#include <vector>

#include "platform/automation/Harness.h"
#include "platform/input/InputRouter.h"

namespace tr {

namespace {

using Args = std::vector<ScriptToken>;

// The harness's one pointer is the primary one: the mouse's left button, the first finger.
constexpr int kPointer = 0;

// Null means the error is already reported, by started() or here, so callers just return.
InputRouter* router(Harness& h) {
  Runtime* rt = h.started();
  if (rt == nullptr) {
    return nullptr;
  }
  InputRouter* r = rt->system<InputRouter>();
  if (r == nullptr) {
    h.error("the game has no input router");
  }
  return r;
}

// X Y within the canvas, or nullopt after reporting why not.
std::optional<Vec2> canvas_point(Harness& h, const ScriptToken& x, const ScriptToken& y) {
  // A quoted word is refused even when it holds digits, so "640" in quotes is an error.
  const auto px = x.quoted ? std::nullopt : Harness::parse_number(x.text);
  const auto py = y.quoted ? std::nullopt : Harness::parse_number(y.text);
  if (!px || !py) {
    h.error("pointer takes X Y in canvas units, not " + x.text + " " + y.text);
    return std::nullopt;
  }
  // The edges count as inside: with a 1280x720 canvas, 1280 720 passes and 1280.5 720 does not.
  if (*px < 0.0 || *px > kCanvasWidth || *py < 0.0 || *py > kCanvasHeight) {
    h.error("pointer position " + x.text + " " + y.text + " is off the 1280x720 canvas");
    return std::nullopt;
  }
  return Vec2(static_cast<float>(*px), static_cast<float>(*py));
}

void pointer(Harness& h, const Args& args) {
  static constexpr const char* kUsage = "pointer down X Y | pointer move X Y | pointer up";
  if (!h.expect_args(args, 1, 3, kUsage)) {
    return;
  }
  const std::string& what = args[0].text;
  if (what == "up") {
    if (!h.expect_args(args, 1, 1, kUsage)) {
      return;
    }
    InputRouter* r = router(h);
    if (r == nullptr) {
      return;
    }
    if (!r->pointer_held(kPointer)) {
      h.error("pointer up without the pointer down");
      return;
    }
    // Lets go at the router's last position for the pointer, or at the origin if it reports none.
    r->pointer_up(kPointer, r->pointer_position(kPointer).value_or(Vec2(0.0F)));
    return;
  }
  if (what != "down" && what != "move") {
    h.error(std::string("usage: ") + kUsage);
    return;
  }
  if (!h.expect_args(args, 3, 3, kUsage)) {
    return;
  }
  const auto at = canvas_point(h, args[1], args[2]);
  // A bad point was reported by canvas_point, so the router is not asked for and the line gives
  // one error, not two.
  InputRouter* r = at ? router(h) : nullptr;
  if (r == nullptr) {
    return;
  }
  if (what == "down") {
    // Only down needs the pointer to be up; a move is passed on whether it is held or not.
    if (r->pointer_held(kPointer)) {
      h.error("pointer down while the pointer is down");
      return;
    }
    r->pointer_down(kPointer, *at);
  } else {
    r->pointer_move(kPointer, *at);
  }
}

void scroll(Harness& h, const Args& args) {
  if (!h.expect_args(args, 1, 1, "scroll NOTCHES")) {
    return;
  }
  const auto notches = args[0].quoted ? std::nullopt : Harness::parse_number(args[0].text);
  if (!notches) {
    h.error("scroll takes a number of wheel notches, not " + args[0].text);
    return;
  }
  if (InputRouter* r = router(h)) {
    r->scroll(static_cast<float>(*notches));
  }
}

void key(Harness& h, const Args& args) {
  if (!h.expect_args(args, 2, 2, "key down NAME | key up NAME")) {
    return;
  }
  const std::string& what = args[0].text;
  if (what != "down" && what != "up") {
    h.error("usage: key down NAME | key up NAME");
    return;
  }
  // F11 and F12 get the same error as an unknown name, even if key_from_name accepts them.
  const auto named = key_from_name(args[1].text);
  if (!named || *named == Key::F11 || *named == Key::F12) {
    h.error("unknown key " + args[1].text + " (Space, Up, Down, Left, Right, W, A, S, D, E, F, R, Escape, Enter, Tab)");
    return;
  }
  InputRouter* r = router(h);
  if (r == nullptr) {
    return;
  }
  if (what == "down") {
    r->key_down(*named);
  } else {
    r->key_up(*named);
  }
}

}  // namespace

// Registers only the first word; down, move and up reach the handlers as args[0].
void add_input_commands(Harness& harness) {
  harness.add_command("pointer", pointer);
  harness.add_command("scroll", scroll);
  harness.add_command("key", key);
}

}  // namespace tr
