/*
 * Turns a look name into a texture on the shared body material and keeps that name in the
 * key-value store. The five colour handlers go through `apply`, which dresses the body and then
 * stores the name. `SelectTheSticker` works the other way round: it stores the name, then
 * `CheckColor` reads it back and dresses the body. `CheckColor` also runs at start, so the store
 * is what carries a look from one visit to the next.
 */
#include "garage/ColorChanger.h"

#include "platform/core/ErrorReport.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"

namespace tr {

Instance<ColorChanger> ColorChanger::instance;

void ColorChanger::describe(Describe<ColorChanger>& d) {
  d.name("ColorChanger");
  d.field("SelectedSticker", &ColorChanger::SelectedSticker);
  d.field("BodyMat", &ColorChanger::BodyMat);
  d.field("Black", &ColorChanger::Black);
  d.field("Green", &ColorChanger::Green);
  d.field("Orange", &ColorChanger::Orange);
  d.field("White", &ColorChanger::White);
  d.field("Yellow", &ColorChanger::Yellow);
  d.field("Sticker0", &ColorChanger::Sticker0);
  d.field("Sticker1", &ColorChanger::Sticker1);
  d.field("Sticker2", &ColorChanger::Sticker2);
  d.field("Sticker3", &ColorChanger::Sticker3);
  d.field("Sticker4", &ColorChanger::Sticker4);
  d.handler("ApplyBlack", &ColorChanger::ApplyBlack);
  d.handler("ApplyGreen", &ColorChanger::ApplyGreen);
  d.handler("ApplyOrange", &ColorChanger::ApplyOrange);
  d.handler("ApplyWhite", &ColorChanger::ApplyWhite);
  d.handler("ApplyYellow", &ColorChanger::ApplyYellow);
  d.handler("SelectTheSticker", &ColorChanger::SelectTheSticker);
  d.handler("CheckColor", &ColorChanger::CheckColor);
}

// Null has two meanings here: the name is in no row, or its row's texture field is unset. The
// table holds the addresses of the fields, so a texture assigned later is found by the next call.
Texture* ColorChanger::texture_for(std::string_view look) const {
  const std::pair<std::string_view, const Ref<Texture>*> looks[] = {
      {"Black", &Black},       {"Green", &Green},       {"Orange", &Orange},     {"White", &White},
      {"Yellow", &Yellow},     {"Sticker0", &Sticker0}, {"Sticker1", &Sticker1}, {"Sticker2", &Sticker2},
      {"Sticker3", &Sticker3}, {"Sticker4", &Sticker4}};
  for (const auto& [name, texture] : looks) {
    if (look == name) {
      return texture->get();
    }
  }
  return nullptr;
}

void ColorChanger::on_start() {
  instance = this;
  CheckColor();
}

// Both failures are reported and leave the material untouched. `CheckColor` filters out null
// beforehand, so the missing-texture report can come only from `apply`.
void ColorChanger::put_on_body(Texture* texture) {
  if (!BodyMat) {
    report_error({"ColorChanger", object().path()}, "BodyMat is not set; the body keeps its look");
    return;
  }
  if (texture == nullptr) {
    report_error({"ColorChanger", object().path()}, "a look has no texture; the body keeps its look");
    return;
  }
  BodyMat->set_main_texture(texture);
}

void ColorChanger::apply(const char* look) {
  put_on_body(texture_for(look));
  Runtime::current().store().set_string("Color", look);
}

void ColorChanger::ApplyBlack() { apply("Black"); }
void ColorChanger::ApplyGreen() { apply("Green"); }
void ColorChanger::ApplyOrange() { apply("Orange"); }
void ColorChanger::ApplyWhite() { apply("White"); }
void ColorChanger::ApplyYellow() { apply("Yellow"); }

void ColorChanger::SelectTheSticker(std::string sticker) {
  SelectedSticker = sticker;
  // The store must be written before `CheckColor`, which reads only the store; the other way round
  // it would put the previous look back on.
  Runtime::current().store().set_string("Color", sticker);
  CheckColor();
}

void ColorChanger::CheckColor() {
  // Only a look name applies; a name of no look (lower case, "Sticker5") leaves the
  // body as it is.
  if (Texture* texture = texture_for(Runtime::current().store().get_string("Color"))) {
    put_on_body(texture);
  }
}

}  // namespace tr
