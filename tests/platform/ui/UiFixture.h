#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiSystem.h"
#include "tests/support/TestRuntime.h"

namespace tr::test {

// Counts the clicks bound to it; Show and Hide also open and close a panel, as a menu
// button and a panel's close button do.
class Clicks final : public ComponentOf<Clicks> {
 public:
  static void describe(Describe<Clicks>& d) {
    d.name("Clicks");
    d.handler("Count", &Clicks::Count);
    d.handler("Hide", &Clicks::Hide);
    d.handler("Show", &Clicks::Show);
  }
  void Count() { ++count; }
  void Show() {
    ++count;
    if (SceneObject* o = panel.get()) {
      o->set_active(true);
    }
  }
  void Hide() {
    ++count;
    if (SceneObject* o = panel.get()) {
      o->set_active(false);
    }
  }
  int count = 0;
  Ref<SceneObject> panel;
};

inline bool near(const Rect& a, const Rect& b, float tolerance = 1e-3F) {
  return std::abs(a.x - b.x) <= tolerance && std::abs(a.y - b.y) <= tolerance &&
         std::abs(a.width - b.width) <= tolerance && std::abs(a.height - b.height) <= tolerance;
}

inline std::string show(const Rect& r) {
  return "(" + std::to_string(r.x) + ", " + std::to_string(r.y) + ", " + std::to_string(r.width) + " x " +
         std::to_string(r.height) + ")";
}

// A runtime with a UI system on a 1280 × 720 screen and one canvas designed for it.
struct UiFixture : ::testing::Test, TestRuntime {
  UiFixture() : ui(std::make_shared<UiSystem>(Vec2(1280.0F, 720.0F))) {
    runtime.add_system(ui);
    canvas_object = &runtime.active_scene()->create_object("Canvas");
    canvas = &canvas_object->add_component<Canvas>();
    counter = &runtime.active_scene()->create_object("Counter").add_component<Clicks>();
  }

  // An element under `parent` at a fixed screen area (canvas scale 1: the design size).
  static SceneObject& element(SceneObject& parent, const std::string& name, const Rect& area) {
    SceneObject& object = parent.add_child(name);
    auto& r = object.add_component<UiRect>();
    r.anchor_min = Vec2(0.0F);
    r.anchor_max = Vec2(0.0F);
    r.offset_min = area.min();
    r.offset_max = area.max();
    return object;
  }

  Button& button(SceneObject& parent, const std::string& name, const Rect& area,
                 const std::string& handler = "Clicks.Count") {
    SceneObject& object = element(parent, name, area);
    auto& b = object.add_component<Button>();
    b.on_click.push_back(ButtonBinding{&counter->object(), handler, {}});
    return b;
  }

  void tap(const Vec2& at) {
    ui->pointer_down(at);
    ui->pointer_up(at);
    frames(1);
  }

  std::shared_ptr<UiSystem> ui;
  SceneObject* canvas_object = nullptr;
  Canvas* canvas = nullptr;
  Clicks* counter = nullptr;
};

}  // namespace tr::test
