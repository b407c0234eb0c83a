// The drawn pictures of the menus and controls are the shapes they stand for, not
// plain tiles: a star's points and notches, a wheel's rim, spokes and open gaps.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "app/MenuSprites.h"
#include "platform/render/Sprite.h"
#include "platform/render/Texture.h"
#include "tests/support/NamedCases.h"

namespace tr {
namespace {

const Texture& texture_of(const AssetLibrary& assets, const char* name) {
  const auto* sprite = assets.find_as<Sprite>(name);
  if (sprite == nullptr || sprite->texture() == nullptr) {
    ADD_FAILURE() << "no picture " << name;
    static const auto kNone = Texture::create("None", 1, 1);
    return *kNone;
  }
  return *sprite->texture();
}

// The opacity at a point given by its angle (degrees clockwise from straight up) and its
// distance from a centre, as shares of the texture's size.
float alpha_at(const Texture& t, float cx, float cy, float degrees, float radius) {
  const float a = degrees * std::numbers::pi_v<float> / 180.0F;
  const int x = static_cast<int>(
      std::lround(cx * static_cast<float>(t.width()) + radius * std::sin(a) * static_cast<float>(t.width())));
  const int y = static_cast<int>(
      std::lround(cy * static_cast<float>(t.height()) + radius * std::cos(a) * static_cast<float>(t.height())));
  return t.pixel(x, y).a;
}

// One of the two rating stars, by its sprite's name.
struct Star {
  const char* name;
};
TR_PRINT_CASE_BY_NAME(Star)

class MenuSpritesStarTest : public ::testing::TestWithParam<Star> {};

TEST_P(MenuSpritesStarTest, theRatingStarsAreFivePointedStars) {
  const char* name = GetParam().name;
  AssetLibrary assets;
  add_menu_sprites(assets);
  const Texture& star = texture_of(assets, name);
  const float cy = 0.475F;
  EXPECT_GT(alpha_at(star, 0.5F, cy, 0.0F, 0.0F), 0.99F);
  for (int point = 0; point < 5; ++point) {
    const float towards = 72.0F * static_cast<float>(point);
    // Near each tip: star; at the same distance between two tips: background.
    EXPECT_GT(alpha_at(star, 0.5F, cy, towards, 0.40F), 0.99F) << "tip " << point;
    EXPECT_LT(alpha_at(star, 0.5F, cy, towards + 36.0F, 0.40F), 0.01F) << "notch " << point;
  }
  EXPECT_LT(star.pixel(1, 1).a, 0.01F);
  EXPECT_LT(star.pixel(star.width() - 2, star.height() - 2).a, 0.01F);
}

INSTANTIATE_TEST_SUITE_P(Stars, MenuSpritesStarTest, ::testing::Values(Star{"StarEmpty"}, Star{"StarFilled"}),
                         test::CaseNamer{});

TEST(MenuSpritesTest, theLitStarIsGoldenAndTheUnlitGrey) {
  AssetLibrary assets;
  add_menu_sprites(assets);
  const Color lit = texture_of(assets, "StarFilled").pixel(64, 61);
  const Color unlit = texture_of(assets, "StarEmpty").pixel(64, 61);
  EXPECT_GT(lit.r - lit.b, 0.5F);
  EXPECT_LT(std::abs(unlit.r - unlit.b), 0.1F);
}

TEST(MenuSpritesTest, theSteeringWheelHasARimSpokesAndGapsAndAMarkAtTheTop) {
  AssetLibrary assets;
  add_menu_sprites(assets);
  const Texture& wheel = texture_of(assets, "SteeringWheel");
  EXPECT_GT(alpha_at(wheel, 0.5F, 0.5F, 0.0F, 0.0F), 0.5F);  // the hub
  for (const float around : {0.0F, 45.0F, 135.0F, 200.0F, 300.0F}) {
    EXPECT_GT(alpha_at(wheel, 0.5F, 0.5F, around, 0.43F), 0.5F) << "rim at " << around;
  }
  for (const float spoke : {90.0F, 180.0F, 270.0F}) {
    EXPECT_GT(alpha_at(wheel, 0.5F, 0.5F, spoke, 0.25F), 0.5F) << "spoke at " << spoke;
  }
  for (const float gap : {0.0F, 45.0F, 315.0F, 135.0F, 225.0F}) {
    EXPECT_LT(alpha_at(wheel, 0.5F, 0.5F, gap, 0.25F), 0.01F) << "gap at " << gap;
  }
  EXPECT_LT(wheel.pixel(1, 1).a, 0.01F);
  const Color mark = wheel.pixel(wheel.width() / 2, wheel.height() - 14);
  EXPECT_GT(mark.r - mark.b, 0.5F);  // yellow: straight ahead
}

}  // namespace
}  // namespace tr
