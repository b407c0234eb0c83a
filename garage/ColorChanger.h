#pragma once

#include <string>
#include <string_view>

#include "platform/core/Reflection.h"
#include "platform/render/Material.h"
#include "platform/render/Texture.h"

namespace tr {

// The vehicle body's look: one of five colours or one of five stickers, each a whole
// body texture put on `BodyMat` (shared by every body part, so the whole body changes
// at once) and remembered under the single key `Color`; the last choice wins. Every
// start re-applies the stored look. Look names match exactly, case included; any other
// stored name changes nothing.
class ColorChanger final : public ComponentOf<ColorChanger> {
 public:
  static void describe(Describe<ColorChanger>& d);
  static Instance<ColorChanger> instance;

  std::string SelectedSticker;
  Ref<Material> BodyMat;
  Ref<Texture> Black;
  Ref<Texture> Green;
  Ref<Texture> Orange;
  Ref<Texture> White;
  Ref<Texture> Yellow;
  Ref<Texture> Sticker0;
  Ref<Texture> Sticker1;
  Ref<Texture> Sticker2;
  Ref<Texture> Sticker3;
  Ref<Texture> Sticker4;

  void on_start() override;

  void ApplyBlack();
  void ApplyGreen();
  void ApplyOrange();
  void ApplyWhite();
  void ApplyYellow();
  void SelectTheSticker(std::string sticker);
  void CheckColor();

  // The texture field a look name stands for; null for any other name.
  [[nodiscard]] Texture* texture_for(std::string_view look) const;

 private:
  void apply(const char* look);
  void put_on_body(Texture* texture);
};

}  // namespace tr
