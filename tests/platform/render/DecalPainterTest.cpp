#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/core/SceneObject.h"
#include "platform/render/DecalPainter.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "tests/support/NamedCases.h"

namespace tr {
namespace {

constexpr int kSide = 64;
const Color kRed{1.0F, 0.0F, 0.0F, 1.0F};

// A 2 m square of ground (a scaled plane facing up) painted white, and a projector
// a metre above or below its middle.
struct Board {
  Board() {
    texture = Texture::create("Board", kSide, kSide, Color::white());
    material = std::make_shared<Material>("BoardPaint", Color::white(), texture);
    object.set_local_scale(Vec3(2.0F, 1.0F, 2.0F));
    auto& renderer = object.add_component<MeshRenderer>();
    renderer.mesh = PrimitiveMesh::Plane;
    renderer.material = material.get();
    decal = Texture::create("Dot", 8, 8, kRed);
  }
  // Looking down at the board (forward +Z turned onto -Y), or up at it from below.
  static Quat looking(bool down) { return glm::angleAxis(glm::radians(down ? 90.0F : -90.0F), Vec3(1, 0, 0)); }

  SceneObject object{"Board"};
  std::shared_ptr<Texture> texture;
  std::shared_ptr<Material> material;
  std::shared_ptr<Texture> decal;
  DecalPainter painter;
};

// The texel's surface point lies within the decal's half-size of the middle.
bool under_stamp(int x, int y, float size) {
  const float u = (static_cast<float>(x) + 0.5F) / kSide - 0.5F;
  const float v = (static_cast<float>(y) + 0.5F) / kSide - 0.5F;
  return std::abs(u * 2.0F) <= size * 0.5F && std::abs(v * 2.0F) <= size * 0.5F;
}

TEST(DecalPainterTest, aStampPaintsTheTexelsUnderItsSquareAndNoOthers) {
  Board board;
  board.painter.create_decal(board.object, Vec3(0.0F, 1.0F, 0.0F), Board::looking(true), *board.decal,
                             DecalOptions{0.5F, std::nullopt, std::nullopt, std::nullopt});
  int painted = 0;
  for (int y = 0; y < kSide; ++y) {
    for (int x = 0; x < kSide; ++x) {
      const Color c = board.texture->pixel(x, y);
      const bool red = c == kRed;
      EXPECT_EQ(red, under_stamp(x, y, 0.5F)) << x << ", " << y;
      EXPECT_TRUE(red || c == Color::white()) << x << ", " << y;
      painted += red ? 1 : 0;
    }
  }
  EXPECT_EQ(painted, 16 * 16);  // a quarter of the board's side each way
}

// Where a stamp is pressed from, and whether it looks down, when it paints nothing.
struct MissCase {
  const char* name;
  Vec3 at;
  bool down;
};
TR_PRINT_CASE_BY_NAME(MissCase)

class DecalPainterMissTest : public ::testing::TestWithParam<MissCase> {};

TEST_P(DecalPainterMissTest, aSurfaceFacingAwayOrOutOfReachIsNotPainted) {
  const MissCase& c = GetParam();
  Board board;
  const std::uint64_t before = board.texture->revision();
  board.painter.create_decal(board.object, c.at, Board::looking(c.down), *board.decal,
                             DecalOptions{0.5F, std::nullopt, std::nullopt, std::nullopt});
  EXPECT_EQ(board.texture->revision(), before);
}

INSTANTIATE_TEST_SUITE_P(Stamps, DecalPainterMissTest,
                         ::testing::Values(MissCase{"from below", Vec3(0.0F, -1.0F, 0.0F), false},
                                           MissCase{"beyond the box's depth", Vec3(0.0F, 2.5F, 0.0F), true},
                                           MissCase{"beside the board", Vec3(3.0F, 1.0F, 0.0F), true}),
                         test::CaseNamer{});

TEST(DecalPainterTest, restoreUnderTheSameFootprintBringsTheTexelsBackExactly) {
  Board board;
  const std::vector<Rgba8> clean(board.texture->texels().begin(), board.texture->texels().end());
  const Vec3 at(0.2F, 1.0F, -0.1F);
  const DecalOptions options{0.6F, Color{0.2F, 0.4F, 1.0F, 1.0F}, 30.0F, 0.8F};
  board.painter.create_decal(board.object, at, Board::looking(true), *board.decal, options);
  board.painter.create_decal(board.object, at, Board::looking(true), *board.decal, options);
  EXPECT_NE(std::vector<Rgba8>(board.texture->texels().begin(), board.texture->texels().end()), clean);
  board.painter.restore(board.object, at, Board::looking(true), *board.decal,
                        DecalOptions{0.6F, std::nullopt, 30.0F, 1.0F});
  EXPECT_EQ(std::vector<Rgba8>(board.texture->texels().begin(), board.texture->texels().end()), clean);
}

TEST(DecalPainterTest, colourAndOpacityBlendOverTheSurface) {
  Board board;
  board.painter.create_decal(board.object, Vec3(0.0F, 1.0F, 0.0F), Board::looking(true),
                             *Texture::create("White", 4, 4, Color::white()),
                             DecalOptions{0.5F, Color{0.0F, 0.0F, 1.0F, 1.0F}, std::nullopt, 0.5F});
  const Color middle = board.texture->pixel(kSide / 2, kSide / 2);
  EXPECT_NEAR(middle.r, 0.5F, 0.01F);
  EXPECT_NEAR(middle.g, 0.5F, 0.01F);
  EXPECT_NEAR(middle.b, 1.0F, 0.01F);
}

// On the atlas box every face has a cell of the texture to itself, so a stamp on one
// side changes texels of that side's cell only (on the plain box every face shows the
// whole texture, and the stamp would show on the opposite side as well).
TEST(DecalPainterTest, onTheAtlasBoxAStampStaysInItsFacesCell) {
  constexpr int kWide = 96;
  constexpr int kHigh = 64;
  auto texture = Texture::create("Part", kWide, kHigh, Color::white());
  auto material = std::make_shared<Material>("PartPaint", Color::white(), texture);
  SceneObject part("Part");
  part.set_local_scale(Vec3(2.0F));
  auto& renderer = part.add_component<MeshRenderer>();
  renderer.mesh = PrimitiveMesh::AtlasBox;
  renderer.material = material.get();
  DecalPainter painter;
  // From the right of the box, looking left (-X): the +X face, cell (0, 0).
  painter.create_decal(part, Vec3(2.0F, 0.2F, -0.3F), glm::angleAxis(glm::radians(-90.0F), Vec3(0, 1, 0)),
                       *Texture::create("Dot", 4, 4, kRed),
                       DecalOptions{0.8F, std::nullopt, std::nullopt, std::nullopt});
  int inside = 0;
  for (int y = 0; y < kHigh; ++y) {
    for (int x = 0; x < kWide; ++x) {
      if (texture->pixel(x, y) == Color::white()) {
        continue;
      }
      EXPECT_TRUE(x < kWide / 3 && y < kHigh / 2) << x << ", " << y;
      ++inside;
    }
  }
  // 0.8 m of the 2 m face each way: about 40 % of the cell's 32 × 32 texels per side.
  EXPECT_GT(inside, 100);
  EXPECT_LT(inside, 32 * 32);
}

}  // namespace
}  // namespace tr
