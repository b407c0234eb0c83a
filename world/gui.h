#pragma once

#include <string>

#include "platform/core/Reflection.h"
#include "platform/render/Light.h"
#include "platform/render/Material.h"

namespace tr {

// The day/night toggle: an immediate-mode button at the top-left corner, labelled with
// `name`. Pressed while it reads "DAY" it turns the scene to night (the sky a copy of
// `mat`, the sun down to 0.1, a dark ambient light, the street lights and the player's
// head lights on) and reads "NIGHT"; pressed again it turns back to day (the sky a copy
// of `mat1`, or the plain gradient when that is empty, the sun and the ambient light as
// they were when the toggle started, the street lights off) and reads "DAY". The sky
// and the ambient light outlive scenes, so leaving the scene puts the day back.
class gui final : public ComponentOf<gui> {
 public:
  static void describe(Describe<gui>& d);

  Ref<Material> mat;
  Ref<Material> mat1;
  std::string name = "DAY";
  // The scene's "sun" object's light; when empty, the city's sun.
  Ref<Light> sun;
  // The street lights: every Light below this object, and the city's street lamps,
  // shine at night only.
  Ref<SceneObject> nightLights;
  Color nightAmbient{0.06F, 0.07F, 0.12F, 1.0F};

  void on_start() override;
  void on_frame() override;
  void on_destruction() override;

  // What a press does (the button calls it).
  void Toggle();

  [[nodiscard]] bool night() const { return night_; }

 private:
  void capture_day();
  void set_night_lights(bool on);
  void restore_day();

  float day_sun_ = 1.0F;
  Color day_ambient_{0.35F, 0.37F, 0.42F, 1.0F};
  bool started_ = false;
  bool night_ = false;
};

}  // namespace tr
