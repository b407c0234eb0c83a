/*
 * Checks and changes a running scene for a script: a command's words arrive as tokens, the Harness
 * turns the path among them into an object, component or value, and the functions here compare or
 * write it. Two outcomes are kept apart. h.error is for a command that could not be carried out,
 * such as one with a malformed number, while report passes or fails an expectation that was
 * evaluated. The functions that come in opposites, such as enabled and disabled, share one body
 * and a flag, which add_scene_commands binds when it registers them.
 */
#include "platform/automation/SceneCommands.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "platform/audio/AudioSource.h"
#include "platform/automation/Harness.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Sprite.h"
#include "platform/render/Texture.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RawImage.h"

namespace tr {

namespace {

using Args = std::vector<ScriptToken>;

// The script's number is a double and the fill a float, so equality would fail on ordinary values:
// 0.1 as a float is about 0.1000000015.
constexpr double kFillTolerance = 1e-4;
// The default radius for expect_position, in the units of the scene's coordinates; a fifth
// argument replaces it.
constexpr double kPositionTolerance = 0.05;

// The component of type T a path ends at: a T itself, or the T on the object (or on
// the object of the component) the path ends at. Null after reporting why.
template <class T>
T* component_at(Harness& h, const std::string& path, const char* what) {
  auto value = h.read_path(path);
  if (!value) {
    return nullptr;
  }
  // The cast comes before the search on the object, so a path that names one particular T gets
  // that one even when its object carries several. A value that is no entity, such as a number,
  // skips to the last error.
  if (value->is<Entity*>()) {
    if (auto* t = dynamic_cast<T*>(value->as<Entity*>())) {
      return t;
    }
    if (SceneObject* object = Harness::object_of(*value)) {
      if (T* t = object->get_component<T>()) {
        return t;
      }
      h.error(path + " (" + object->path() + "): has no " + what);
      return nullptr;
    }
  }
  h.error(path + ": refers to no " + what);
  return nullptr;
}

// The failure text is an ordinary argument, so callers build it even when the check passes;
// whatever it reads must be valid by then.
void report(Harness& h, bool ok, const std::string& failure) { ok ? h.pass() : h.fail(failure); }

// Compares the component's enabled() alone, whereas expect_count asks active_and_enabled().
void expect_enabled(Harness& h, const Args& args, bool want) {
  if (!h.expect_args(args, 1, 1, want ? "expect enabled PATH" : "expect disabled PATH")) {
    return;
  }
  Component* component = h.resolve_component(args[0].text);
  if (component == nullptr) {
    return;
  }
  const bool found = component->enabled();
  report(
      h, found == want,
      args[0].text + ": expected " + (want ? "enabled" : "disabled") + ", found " + (found ? "enabled" : "disabled"));
}

// TYPE.HANDLER where HANDLER is a handler of the registered TYPE: the form that asks
// about any button bound to it.
bool names_handler(Harness& h, const std::string& path) {
  Runtime* rt = h.runtime();
  const auto dot = path.find('.');
  // A dot must come before any character that marks another form of path. `Shop.Buy` has its dot
  // at 4 and none of the others, so it goes on; in `Shop#0.Buy` the # comes first, so it is left
  // to be read as a path.
  if (rt == nullptr || dot == std::string::npos || path.find_first_of("#@:[/", 0) < dot) {
    return false;
  }
  const TypeInfo* type = rt->types().find(std::string_view(path).substr(0, dot));
  const std::string_view rest = std::string_view(path).substr(dot + 1);
  // What follows the dot must be one bare name that the type knows as a handler. A field's name
  // fails the lookup and stays a path, and if a type has a field and a handler of the same name,
  // the handler form wins.
  return type != nullptr && rest.find_first_of(".:[") == std::string_view::npos && type->handler(rest) != nullptr;
}

// Has two forms. TYPE.HANDLER asks whether a fitting button exists at all, so `expect unpressable`
// passes there when no button is bound to the handler. A path must lead to a button, and ends in
// an error when it does not.
void expect_pressable(Harness& h, const Args& args, bool want) {
  const char* usage =
      want ? "expect pressable PATH | TYPE.HANDLER [ARG]" : "expect unpressable PATH | TYPE.HANDLER [ARG]";
  if (!h.expect_args(args, 1, 2, usage)) {
    return;
  }
  Runtime* rt = h.started();
  if (rt == nullptr) {
    return;
  }
  const std::string& path = args[0].text;
  if (names_handler(h, path)) {
    const HandlerArg arg = args.size() > 1 ? Harness::handler_arg(args[1]) : HandlerArg{};
    const bool found = Harness::pressable_button(*rt, path, arg) != nullptr;
    const std::string what = path + (args.size() > 1 ? " " + describe_arg(arg) : std::string());
    report(
        h, found == want,
        want ? "no active, pressable button is bound to " + what : "an active, pressable button is bound to " + what);
    return;
  }
  // The second word is an argument for a handler and means nothing with a path. Without this check
  // `expect pressable /Menu/Play 3` would quietly ignore the 3. A misspelt handler followed by an
  // argument ends here too.
  if (args.size() > 1) {
    h.error(std::string("usage: ") + usage);
    return;
  }
  Button* button = component_at<Button>(h, path, "button");
  if (button == nullptr) {
    return;
  }
  // Compares the flag of this one button and does not ask whether the button is active.
  report(h, button->pressable == want,
         path + ": expected " + (want ? "pressable" : "unpressable") + ", found " +
             (button->pressable ? "pressable" : "unpressable"));
}

void expect_exists(Harness& h, const Args& args, bool want) {
  if (!h.expect_args(args, 1, 1, want ? "expect exists PATH" : "expect missing PATH")) {
    return;
  }
  // Uses lookup instead of read_path because finding nothing is an answer here, not a mistake in
  // the script.
  auto found = h.lookup(args[0].text);
  if (!found) {
    return;
  }
  // Any status but Found counts as missing, so a path that could not be followed has to come back
  // as an empty optional; otherwise `expect missing` would pass on a broken path.
  const bool exists = found->status == SceneLookup::Status::Found;
  if (exists == want) {
    h.pass();
  } else if (want) {
    // The lookup's message already starts with the part of the path that was not found, as in
    // `/Menu/Play: no object at this path`.
    h.fail(found->message);
  } else {
    h.fail(args[0].text + ": expected nothing, found " + describe_value(found->point.value));
  }
}

void expect_count(Harness& h, const Args& args) {
  if (!h.expect_args(args, 2, 2, "expect count TYPE N")) {
    return;
  }
  Runtime* rt = h.started();
  if (rt == nullptr) {
    return;
  }
  const TypeInfo* type = rt->types().find(args[0].text);
  if (type == nullptr) {
    h.error("unknown component type " + args[0].text);
    return;
  }
  const auto wanted = Harness::parse_integer(args[1].text);
  // No count could equal a negative number, so it is an error in the script and not a failed
  // expectation.
  if (!wanted || *wanted < 0) {
    h.error("expect count takes a count, got " + args[1].text);
    return;
  }
  std::int64_t count = 0;
  for_each_scene_object(*rt, [&](SceneObject& object) {
    for (const auto& c : object.components()) {
      // Counts components, not objects, so two on one object count twice. Disabled ones are left
      // out here but keep their place in TYPE#N paths: with three live components of which one is
      // disabled, the count is 2 while TYPE#2 still resolves.
      if (!c->destroyed() && type->matches(*c) && c->active_and_enabled()) {
        ++count;
      }
    }
  });
  report(h, count == *wanted,
         args[0].text + ": expected " + args[1].text + " live and active, found " + std::to_string(count));
}

// Silent means that a source is there and not playing. A path without a source is an error, so a
// mistyped path cannot satisfy `expect silent`.
void expect_playing(Harness& h, const Args& args, bool want) {
  if (!h.expect_args(args, 1, 1, want ? "expect playing PATH" : "expect silent PATH")) {
    return;
  }
  AudioSource* source = component_at<AudioSource>(h, args[0].text, "audio source");
  if (source == nullptr) {
    return;
  }
  const bool playing = source->is_playing();
  report(h, playing == want,
         args[0].text + ": expected " + (want ? "playing" : "silent") + ", found " + (playing ? "playing" : "silent"));
}

void expect_position(Harness& h, const Args& args) {
  if (!h.expect_args(args, 4, 5, "expect position PATH X Y Z [TOLERANCE]")) {
    return;
  }
  double wanted[3] = {};
  for (int i = 0; i < 3; ++i) {
    // The numbers are checked before the object is looked up, so a malformed command is reported
    // as such whether or not the object exists. The + 1 skips the path in args[0].
    const auto v = Harness::parse_number(args[static_cast<std::size_t>(i) + 1].text);
    if (!v) {
      h.error("expect position takes three numbers, got " + args[static_cast<std::size_t>(i) + 1].text);
      return;
    }
    wanted[i] = *v;
  }
  double tolerance = kPositionTolerance;
  if (args.size() == 5) {
    const auto t = Harness::parse_number(args[4].text);
    // A distance is never below 0, so a negative tolerance could not be met; 0 is allowed and asks
    // for an exact match.
    if (!t || *t < 0) {
      h.error("expect position takes a tolerance of at least 0, got " + args[4].text);
      return;
    }
    tolerance = *t;
  }
  SceneObject* object = h.resolve_object(args[0].text);
  if (object == nullptr) {
    return;
  }
  const Vec3 p = object->position();
  // The tolerance is a radius and does not apply to each axis by itself. Being off by 0.04 in both
  // x and y gives a distance of about 0.057, which fails against the default 0.05.
  const double distance = std::sqrt((p.x - wanted[0]) * (p.x - wanted[0]) + (p.y - wanted[1]) * (p.y - wanted[1]) +
                                    (p.z - wanted[2]) * (p.z - wanted[2]));
  report(h, distance <= tolerance,
         args[0].text + ": expected position " + args[1].text + " " + args[2].text + " " + args[3].text + ", found " +
             describe_value(p) + " (" + describe_value(static_cast<float>(distance)) + " away)");
}

// The name of what an image shows, or of a material's main texture; "" for none.
std::optional<std::string> shown_name(Harness& h, const std::string& path, bool sprite) {
  // An empty optional means that the error has been reported. Something that can show a sprite or
  // texture but has none is no error and still gives a name to compare.
  auto value = h.read_path(path);
  if (!value) {
    return std::nullopt;
  }
  // Stays null when the path ends at a plain value; dynamic_cast of null gives null, so the casts
  // below simply find nothing.
  Entity* entity = value->is<Entity*>() ? value->as<Entity*>() : nullptr;
  auto name_of = [](const Asset* asset) { return asset != nullptr ? asset->name() : std::string(); };
  SceneObject* object = Harness::object_of(*value);
  if (sprite) {
    // A path may end at a field that refers to the sprite itself, in which case no image is
    // involved.
    if (auto* s = dynamic_cast<Sprite*>(entity)) {
      return s->name();
    }
    Image* image = dynamic_cast<Image*>(entity);
    if (image == nullptr && object != nullptr) {
      image = object->get_component<Image>();
    }
    if (image != nullptr) {
      return name_of(image->sprite.get());
    }
    h.error(path + ": refers to no image or sprite");
    return std::nullopt;
  }
  // Tries a material, then a mesh renderer's material, then a raw image, and the first one there
  // decides. A mesh renderer without a material leaves this null, so the search goes on to the raw
  // image.
  auto* material = dynamic_cast<Material*>(entity);
  if (material == nullptr) {
    MeshRenderer* renderer = dynamic_cast<MeshRenderer*>(entity);
    if (renderer == nullptr && object != nullptr) {
      renderer = object->get_component<MeshRenderer>();
    }
    if (renderer != nullptr) {
      material = renderer->material.get();
    }
  }
  // A material without a main texture ends the search here with an empty name, whereas
  // shown_texture would go on to the raw image.
  if (material != nullptr) {
    return name_of(material->main_texture());
  }
  RawImage* raw = dynamic_cast<RawImage*>(entity);
  if (raw == nullptr && object != nullptr) {
    raw = object->get_component<RawImage>();
  }
  if (raw != nullptr) {
    return name_of(raw->shown_texture());
  }
  h.error(path + ": refers to no material, mesh renderer or raw image");
  return std::nullopt;
}

void expect_shown(Harness& h, const Args& args, bool sprite) {
  if (!h.expect_args(args, 2, 2, sprite ? "expect sprite PATH \"NAME\"" : "expect texture PATH \"NAME\"")) {
    return;
  }
  const auto found = shown_name(h, args[0].text, sprite);
  if (!found) {
    return;
  }
  report(h, *found == args[1].text,
         args[0].text + ": expected " + (sprite ? "sprite" : "texture") + " \"" + args[1].text + "\", found \"" +
             *found + "\"");
}

// The texture a material, a mesh renderer's material or a raw image shows; null
// (reported) when the path refers to none of them.
Texture* shown_texture(Harness& h, const std::string& path) {
  auto value = h.read_path(path);
  if (!value) {
    return nullptr;
  }
  Entity* entity = value->is<Entity*>() ? value->as<Entity*>() : nullptr;
  SceneObject* object = Harness::object_of(*value);
  auto* material = dynamic_cast<Material*>(entity);
  if (material == nullptr) {
    MeshRenderer* renderer = dynamic_cast<MeshRenderer*>(entity);
    if (renderer == nullptr && object != nullptr) {
      renderer = object->get_component<MeshRenderer>();
    }
    if (renderer != nullptr) {
      material = renderer->material.get();
    }
  }
  // The caller needs texels to read, so a material counts only if it has a main texture. Finding
  // none anywhere is an error, where shown_name would accept it.
  if (material != nullptr && material->main_texture() != nullptr) {
    return material->main_texture();
  }
  RawImage* raw = dynamic_cast<RawImage*>(entity);
  if (raw == nullptr && object != nullptr) {
    raw = object->get_component<RawImage>();
  }
  if (raw != nullptr && raw->shown_texture() != nullptr) {
    return raw->shown_texture();
  }
  h.error(path + ": shows no texture (not a textured material, mesh renderer or raw image)");
  return nullptr;
}

// expect texels PATH R G B A at-least|at-most N: how many texels of the texture shown
// there have that colour (each 8-bit component within 2 steps).
void expect_texels(Harness& h, const Args& args) {
  constexpr const char* kUsage = "expect texels PATH R G B A at-least|at-most N";
  if (!h.expect_args(args, 7, 7, kUsage)) {
    return;
  }
  float rgba[4] = {};
  for (int i = 0; i < 4; ++i) {
    const auto component = Harness::parse_number(args[static_cast<std::size_t>(1 + i)].text);
    // Components are fractions, as in a Color, not 0 to 255: a 255 typed by habit is refused here
    // before it reaches the conversion to 8 bits.
    if (!component || *component < 0.0 || *component > 1.0) {
      h.error(std::string(kUsage) + ": colour components are numbers from 0 to 1");
      return;
    }
    rgba[i] = static_cast<float>(*component);
  }
  const std::string& bound = args[5].text;
  const auto count = Harness::parse_number(args[6].text);
  if ((bound != "at-least" && bound != "at-most") || !count || *count < 0.0) {
    h.error(std::string("usage: ") + kUsage);
    return;
  }
  Texture* texture = shown_texture(h, args[0].text);
  if (texture == nullptr) {
    return;
  }
  const Rgba8 wanted = Rgba8::from_color(Color{rgba[0], rgba[1], rgba[2], rgba[3]});
  const auto near = [](std::uint8_t a, std::uint8_t b) {
    // For a wanted value of 128 this accepts 126 to 130, which absorbs the rounding of a fraction
    // to 8 bits.
    return std::abs(static_cast<int>(a) - static_cast<int>(b)) <= 2;
  };
  const auto texels = texture->texels();
  const auto found = std::count_if(texels.begin(), texels.end(), [&](const Rgba8& t) {
    // Alpha has to match as well, so a transparent texel does not count as an opaque one of the
    // same red, green and blue.
    return near(t.r, wanted.r) && near(t.g, wanted.g) && near(t.b, wanted.b) && near(t.a, wanted.a);
  });
  // The bound is inclusive and may be a fraction, since it was parsed as a plain number: `at-least
  // 2.5` needs 3 texels.
  const bool ok = bound == "at-least" ? static_cast<double>(found) >= *count : static_cast<double>(found) <= *count;
  report(h, ok,
         args[0].text + ": expected " + bound + " " + args[6].text + " texels of that colour in \"" + texture->name() +
             "\", found " + std::to_string(found));
}

// The value is not limited to 0 to 1, so asking for 1.5 is a failed expectation and not an error
// when the image is filled to 1.
void expect_fill(Harness& h, const Args& args) {
  if (!h.expect_args(args, 2, 2, "expect fill PATH VALUE")) {
    return;
  }
  const auto wanted = Harness::parse_number(args[1].text);
  if (!wanted) {
    h.error("expect fill takes a number, got " + args[1].text);
    return;
  }
  Image* image = component_at<Image>(h, args[0].text, "image");
  if (image == nullptr) {
    return;
  }
  const float found = image->fill_amount();
  report(h, std::abs(static_cast<double>(found) - *wanted) <= kFillTolerance,
         args[0].text + ": expected fill " + args[1].text + ", found " + describe_value(found));
}

// The value the words after a path make for a field of `kind`.
std::optional<Value> field_value(Harness& h, const ScenePoint& point, const Args& words, std::string& why) {
  // Like the other failures in this function, this one leaves its reason in `why` without the
  // path, which set_field puts in front. Quoted words are refused, so "3" in quotes cannot set a
  // number.
  auto numbers = [&](std::size_t count) -> std::optional<std::vector<float>> {
    if (words.size() != count) {
      why = "takes " + std::to_string(count) + " numbers";
      return std::nullopt;
    }
    std::vector<float> out;
    for (const auto& w : words) {
      const auto v = Harness::parse_number(w.text);
      if (!v || w.quoted) {
        why = "takes numbers, got " + w.text;
        return std::nullopt;
      }
      out.push_back(static_cast<float>(*v));
    }
    return out;
  };
  // The pointer refers into `words`, so it is good for the length of this call. Null means that
  // `why` has been set.
  auto one = [&]() -> const ScriptToken* {
    if (words.size() != 1) {
      why = "takes one value";
      return nullptr;
    }
    return &words.front();
  };
  switch (point.kind) {
    case FieldKind::Int: {
      const ScriptToken* w = one();
      // The range test comes before the cast to 32 bits, so 3000000000 is refused and not wrapped.
      // When there is not exactly one word, the reason that one() gave is kept.
      const auto v = w != nullptr && !w->quoted ? Harness::parse_integer(w->text) : std::nullopt;
      if (!v || *v < INT32_MIN || *v > INT32_MAX) {
        why = w != nullptr ? "takes a whole number, got " + w->text : why;
        return std::nullopt;
      }
      return Value(static_cast<std::int32_t>(*v));
    }
    case FieldKind::Float: {
      auto v = numbers(1);
      return v ? std::optional<Value>(Value((*v)[0])) : std::nullopt;
    }
    case FieldKind::Bool: {
      const ScriptToken* w = one();
      if (w == nullptr || w->quoted || (w->text != "true" && w->text != "false")) {
        why = "takes true or false";
        return std::nullopt;
      }
      return Value(w->text == "true");
    }
    // Takes its one word as text, quoted or not, so an unquoted 12 is stored as the characters 12.
    case FieldKind::String: {
      const ScriptToken* w = one();
      return w != nullptr ? std::optional<Value>(Value(w->text)) : std::nullopt;
    }
    case FieldKind::Color: {
      // Three numbers leave alpha at 1, so `1 0 0` is opaque red. Any other count goes to
      // numbers(4), whose reason is then replaced by the colour's own. The range is not checked,
      // unlike in expect_texels.
      auto v = words.size() == 3 ? numbers(3) : numbers(4);
      if (!v) {
        why = "takes a colour as R G B A";
        return std::nullopt;
      }
      return Value(Color{(*v)[0], (*v)[1], (*v)[2], v->size() == 4 ? (*v)[3] : 1.0F});
    }
    case FieldKind::Vec3: {
      auto v = numbers(3);
      return v ? std::optional<Value>(Value(Vec3((*v)[0], (*v)[1], (*v)[2]))) : std::nullopt;
    }
    case FieldKind::ObjectRef:
    case FieldKind::ComponentRef:
    case FieldKind::AssetRef: {
      const ScriptToken* w = one();
      if (w == nullptr) {
        return std::nullopt;
      }
      // Unquoted none clears the reference; in quotes it is looked up like any other name. The
      // cast makes the Value hold a null Entity*, the form in which an empty reference is read.
      if (w->text == "none" && !w->quoted) {
        return Value(static_cast<Entity*>(nullptr));
      }
      if (point.kind == FieldKind::AssetRef) {
        Asset* asset = h.runtime()->assets().find(w->text);
        if (asset == nullptr) {
          why = "takes an asset name, and there is no asset " + w->text;
          return std::nullopt;
        }
        return Value(static_cast<Entity*>(asset));
      }
      // Nothing here checks that the target's type suits the field. That is left to the field's
      // setter, whose refusal write_scene_point passes back.
      auto target = h.read_path(w->text);
      if (!target || !target->is<Entity*>()) {
        why = "takes a path to an object or component, or none";
        return std::nullopt;
      }
      return target;
    }
    case FieldKind::Record:
    case FieldKind::Custom:
      why = "is a record; set one of its members";
      return std::nullopt;
  }
  // The switch has no default, so a compiler can warn when a FieldKind is added without a case.
  return std::nullopt;
}

void set_field(Harness& h, const Args& args) {
  // There is no upper limit because the number of words depends on the field: one for a number,
  // three or four for a colour.
  if (args.size() < 2) {
    h.error("usage: set PATH VALUE");
    return;
  }
  auto point = h.locate(args[0].text);
  if (!point) {
    return;
  }
  if (!point->is_field_value()) {
    h.error(args[0].text + ": is a component or scene object, not a field");
    return;
  }
  // An array's point carries the kind of its elements, so without this check `set` on an array of
  // whole numbers would try to write a single number over the whole array. An index in the path
  // clears is_array.
  if (point->is_array) {
    h.error(args[0].text + ": is an array; set one element ([I])");
    return;
  }
  std::string why;
  const Args words(args.begin() + 1, args.end());
  const auto value = field_value(h, *point, words, why);
  if (!value) {
    if (!why.empty()) {
      h.error(args[0].text + ": " + why);
    }
    return;
  }
  if (!write_scene_point(*point, *value, why)) {
    h.error(args[0].text + ": " + why);
  }
}

void set_active(Harness& h, const Args& args) {
  if (!h.expect_args(args, 2, 2, "set-active PATH true|false")) {
    return;
  }
  // The call below takes whatever is not `true` as false, so a typing slip would switch the object
  // off without this check.
  if (args[1].text != "true" && args[1].text != "false") {
    h.error("set-active takes true or false, got " + args[1].text);
    return;
  }
  if (SceneObject* object = h.resolve_object(args[0].text)) {
    object->set_active(args[1].text == "true");
  }
}

}  // namespace

void add_scene_commands(Harness& harness) {
  for (const bool want : {true, false}) {
    // The flag is captured by value because the command runs long after this loop variable is
    // gone.
    harness.add_command(want ? "expect enabled" : "expect disabled",
                        [want](Harness& h, const Args& args) { expect_enabled(h, args, want); });
    harness.add_command(want ? "expect pressable" : "expect unpressable",
                        [want](Harness& h, const Args& args) { expect_pressable(h, args, want); });
    harness.add_command(want ? "expect exists" : "expect missing",
                        [want](Harness& h, const Args& args) { expect_exists(h, args, want); });
    harness.add_command(want ? "expect playing" : "expect silent",
                        [want](Harness& h, const Args& args) { expect_playing(h, args, want); });
    // The flag is no opposite here: true stands for the sprite form and false for the texture
    // form.
    harness.add_command(want ? "expect sprite" : "expect texture",
                        [want](Harness& h, const Args& args) { expect_shown(h, args, want); });
  }
  harness.add_command("expect count", expect_count);
  harness.add_command("expect position", expect_position);
  harness.add_command("expect fill", expect_fill);
  harness.add_command("expect texels", expect_texels);
  harness.add_command("set", set_field);
  harness.add_command("set-active", set_active);
}

}  // namespace tr
