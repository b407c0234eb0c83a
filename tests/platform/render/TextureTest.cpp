/*
 * Checks the path from image bytes to what is drawn: `PngWriter` makes the bytes, `Texture`
 * decodes them, sprites map areas of a texture to coordinates, and materials hand a shared texture
 * to their renderers. Files store the top row first while textures count rows from the bottom, so
 * the decoding tests expect a vertical flip. Revisions are the shared signal of change: they grow
 * on a real edit and stay put when an edit or load has no effect. Decoding failures show up as an
 * empty texture and a log line.
 */
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "PngWriter.h"
#include "platform/core/Log.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Sprite.h"
#include "platform/render/Texture.h"
#include "tests/support/NamedCases.h"
#include "tests/support/TestRuntime.h"

namespace tr::test {
namespace {

// 2 × 2 as the file stores it, top row first: red, green / blue, half-transparent white.
std::vector<std::uint8_t> tiny_png() {
  return PngWriter::encode(2, 2, {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 128});
}

TEST(TextureTest, decodesAPngWithRowZeroAtTheBottom) {
  const auto texture = Texture::decode("icon", tiny_png());
  ASSERT_EQ(texture->width(), 2);
  ASSERT_EQ(texture->height(), 2);
  // The file's second row, blue and half-transparent white, becomes row 0, and red and green move
  // up to row 1.
  EXPECT_EQ(texture->texel(0, 0), (Rgba8{0, 0, 255, 255}));
  EXPECT_EQ(texture->texel(1, 0), (Rgba8{255, 255, 255, 128}));
  EXPECT_EQ(texture->texel(0, 1), (Rgba8{255, 0, 0, 255}));
  EXPECT_EQ(texture->texel(1, 1), (Rgba8{0, 255, 0, 255}));
  // 0.9 of 2 texels is 1.8, which lies in texel 1 on both axes: the green one at the top right.
  EXPECT_EQ(texture->sample({0.9F, 0.9F}), (Color{0, 1, 0, 1}));
  // A larger image crosses several stored blocks and keeps every texel.
  std::vector<std::uint8_t> rgba(300 * 200 * 4);
  // A row is 300 × 4 = 1200 bytes, so `i / 1200` adds the row number. Row y then starts with 209 ×
  // y modulo 256, different for each of the 200 rows; without that term every sixteenth row would
  // repeat.
  for (std::size_t i = 0; i < rgba.size(); ++i) {
    rgba[i] = static_cast<std::uint8_t>(i * 7 + i / 1200);
  }
  const auto big = Texture::decode("big", PngWriter::encode(300, 200, rgba));
  ASSERT_EQ(big->width(), 300);
  ASSERT_EQ(big->height(), 200);
  const std::size_t top_left = 0;
  const Rgba8 want{rgba[top_left], rgba[top_left + 1], rgba[top_left + 2], rgba[top_left + 3]};
  // The file's first row ends up at the highest y, 200 - 1 = 199.
  EXPECT_EQ(big->texel(0, 199), want);
}

// Bytes that are no image the decoder can read.
struct BadImageCase {
  const char* name;
  std::vector<std::uint8_t> bytes;
};
TR_PRINT_CASE_BY_NAME(BadImageCase)

std::vector<BadImageCase> bad_image_cases() {
  const std::vector<std::uint8_t> png = tiny_png();
  std::vector<std::uint8_t> huge = png;
  // Claims 100000 × 100000 texels in its header.
  huge[16] = 0x00;
  // Width starts at byte 16 and height at byte 20, after the 8-byte signature and the header
  // chunk's 4-byte length and 4-byte type. 0x000186A0 is 100000, high byte first.
  huge[17] = 0x01;
  huge[18] = 0x86;
  huge[19] = 0xA0;
  huge[20] = 0x00;
  huge[21] = 0x01;
  huge[22] = 0x86;
  huge[23] = 0xA0;
  // The pixel data starts at byte 41: 8 of signature, 25 of header chunk, 8 of IDAT length and
  // type. A cut at 50 leaves the zlib and block headers and just two of the 18 row bytes.
  return {
      {"no bytes", {}},
      {"not an image", {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd'}},
      {"signature only", std::vector<std::uint8_t>(png.begin(), png.begin() + 8)},
      {"truncated in the pixel data", std::vector<std::uint8_t>(png.begin(), png.begin() + 50)},
      {"header claims a gigantic image", huge},
      {"truncated jpeg", {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10, 'J', 'F', 'I', 'F', 0x00}},
  };
}

class TextureBadImageTest : public ::testing::TestWithParam<BadImageCase> {};

TEST_P(TextureBadImageTest, badImageDataGivesAnEmptyTextureAndALogLine) {
  const BadImageCase& c = GetParam();
  Log::global().clear_history();
  const auto texture = Texture::decode("broken", c.bytes);
  EXPECT_TRUE(texture->empty());
  EXPECT_EQ(texture->width(), 0);
  EXPECT_TRUE(Log::global().contains("texture broken: cannot decode"));

  // Loading into a texture that already has texels keeps them.
  Texture kept("kept", 4, 4, Color::white());
  // The revision has to stay as well as the texels, or a failed load would look like an edit to
  // code that compares revisions.
  const std::uint64_t revision = kept.revision();
  EXPECT_FALSE(kept.load_image(c.bytes));
  EXPECT_EQ(kept.width(), 4);
  EXPECT_EQ(kept.pixel(3, 3), Color::white());
  EXPECT_EQ(kept.revision(), revision);
}

INSTANTIATE_TEST_SUITE_P(Bytes, TextureBadImageTest, ::testing::ValuesIn(bad_image_cases()), CaseNamer{});

TEST(TextureTest, aDamagedImageNeverBringsTheDecoderDown) {
  const std::vector<std::uint8_t> png = tiny_png();
  // Cut short anywhere, or with any byte after the signature flipped, a file gives a
  // well-formed texture or an empty one, and never brings the decoder down (the
  // sanitizer build checks every read).
  std::vector<std::vector<std::uint8_t>> damaged;
  for (std::size_t n = 0; n < png.size(); ++n) {
    damaged.emplace_back(png.begin(), png.begin() + static_cast<std::ptrdiff_t>(n));
  }
  // Starting at 8 keeps the signature intact, so the damage falls on the chunks behind it. XOR
  // with a nonzero value changes the byte whatever it was.
  for (std::size_t i = 8; i < png.size(); ++i) {
    damaged.push_back(png);
    damaged.back()[i] ^= 0xA5;
  }
  for (const auto& bytes : damaged) {
    const auto texture = Texture::decode("damaged", bytes);
    if (!texture->empty()) {
      EXPECT_EQ(texture->width() * texture->height(), static_cast<int>(texture->texels().size()));
      EXPECT_LE(texture->width(), Texture::kMaxSide);
    }
  }
}

TEST(TextureTest, revisionCountsChangesAndCopiesAreIndependent) {
  Texture texture("paint", 8, 8, Color::black());
  const std::uint64_t start = texture.revision();
  texture.set_pixel(1, 1, Color::black());  // no change
  EXPECT_EQ(texture.revision(), start);
  texture.set_pixel(1, 1, Color{1, 0, 0, 1});
  EXPECT_GT(texture.revision(), start);
  const std::uint64_t painted = texture.revision();
  texture.set_pixel(-1, 8, Color::white());  // off the edge: ignored
  EXPECT_EQ(texture.revision(), painted);
  EXPECT_EQ(texture.texel(-1, 8), Rgba8{});

  const auto copy = texture.copy("paint copy");
  copy->set_pixel(1, 1, Color::white());
  EXPECT_EQ(texture.pixel(1, 1), (Color{1, 0, 0, 1}));
  EXPECT_EQ(copy->pixel(1, 1), Color::white());
  EXPECT_EQ(copy->width(), 8);

  (void)texture.edit_texels();
  EXPECT_GT(texture.revision(), painted);
  Log::global().clear_history();
  Texture oversized("oversized", Texture::kMaxSide + 1, 4);
  EXPECT_TRUE(oversized.empty());
  EXPECT_TRUE(Log::global().contains("texture oversized: size"));
}

TEST(TextureTest, spritesMapTheirAreaToTextureCoordinates) {
  auto atlas = Texture::create("atlas", 128, 64);
  const Sprite whole("whole", atlas);
  EXPECT_EQ(whole.uv_rect(), (Rect{0, 0, 1, 1}));
  EXPECT_EQ(whole.texel_rect(), (Rect{0, 0, 128, 64}));
  const Sprite part("part", atlas, {32, 16, 64, 32});
  // 32 / 128 and 16 / 64 give 0.25, 64 / 128 and 32 / 64 give 0.5.
  EXPECT_EQ(part.uv_rect(), (Rect{0.25F, 0.25F, 0.5F, 0.5F}));
  const Sprite none("none", nullptr);
  EXPECT_EQ(none.uv_rect(), (Rect{0, 0, 1, 1}));
}

struct MaterialTest : ::testing::Test, TestRuntime {};

TEST_F(MaterialTest, aTextureSwapOnASharedMaterialReachesEveryRenderer) {
  auto red = Texture::create("Red", 2, 2, Color{1, 0, 0, 1});
  auto sticker = Texture::create("Sticker0", 2, 2, Color{0, 0, 1, 1});
  auto body = std::make_shared<Material>("BodyMat", Color::white(), red);
  runtime.assets().add(body);
  auto& cab = runtime.active_scene()->create_object("Cab").add_component<MeshRenderer>();
  auto& bin = runtime.active_scene()->create_object("Bin").add_component<MeshRenderer>();
  // One renderer takes the material by pointer and the other looks it up by name, so the swap
  // below also shows that the lookup yields the same object and not a copy. The material has to be
  // added to the assets before it can be found.
  cab.material = body.get();
  bin.material = runtime.assets().find_as<Material>("BodyMat");

  const std::uint64_t before = body->revision();
  body->set_main_texture(sticker.get());
  EXPECT_EQ(cab.material->main_texture(), sticker.get());
  EXPECT_EQ(bin.material->main_texture(), sticker.get());
  EXPECT_GT(body->revision(), before);

  // A copy is a material of its own; the textures are shared, not duplicated.
  const auto night = body->copy("BodyMat (copy)");
  EXPECT_EQ(night->main_texture(), sticker.get());
  night->set_main_texture(red);
  night->color = Color::black();
  EXPECT_EQ(body->main_texture(), sticker.get());
  EXPECT_EQ(body->color, Color::white());

  // The material keeps its texture alive after its other owners let go.
  Texture* kept = sticker.get();
  // The texture was handed over as a raw pointer and the copy has since moved to red, so `body` is
  // the holder that has to keep it alive from here on.
  sticker.reset();
  EXPECT_EQ(body->main_texture(), kept);
  EXPECT_EQ(body->main_texture()->pixel(0, 0), (Color{0, 0, 1, 1}));

  EXPECT_TRUE(cab.drawn());
  cab.visible = false;
  EXPECT_FALSE(cab.drawn());
}

TEST_F(MaterialTest, worldBoundsFollowTheObjectsPose) {
  SceneObject& object = runtime.active_scene()->create_object("Ramp");
  auto& ramp = object.add_component<MeshRenderer>();
  ramp.mesh = PrimitiveMesh::Wedge;
  object.set_local_position({10, 0, 0});
  object.set_local_scale({2, 1, 4});
  object.set_euler_angles({0, 90, 0});  // long side now along X
  // Scaled, the unit wedge is 2 × 1 × 4. The quarter turn swaps X and Z, so it reaches 2 either
  // side of x = 10 and 1 either side of z = 0.
  const Bounds b = ramp.world_bounds();
  EXPECT_NEAR(b.min.x, 8.0F, 1e-4F);
  EXPECT_NEAR(b.max.x, 12.0F, 1e-4F);
  EXPECT_NEAR(b.min.z, -1.0F, 1e-4F);
  EXPECT_NEAR(b.max.z, 1.0F, 1e-4F);
  EXPECT_NEAR(b.size().y, 1.0F, 1e-4F);
}

}  // namespace
}  // namespace tr::test
