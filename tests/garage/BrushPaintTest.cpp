/*
 * Paints on a board through a camera and reads the result back from the board's texture, covering
 * stroke colour, stamping modes, erasing, key toggles and a bad brush index. A test first calls
 * open(), which builds the scene and sets the painter pointer, and then feeds pointer and key
 * states one frame at a time. Results are read as the texture's middle pixel, where the brush is
 * aimed, or as the growth of its revision number, which counts stamps.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "garage/BrushPaint.h"
#include "platform/core/Log.h"
#include "platform/core/MemoryStore.h"
#include "platform/core/Runtime.h"
#include "platform/core/SceneBuilder.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"
#include "tests/support/NamedCases.h"

namespace tr::test {
namespace {

constexpr int kSide = 64;
const Vec2 kScreen{400.0F, 300.0F};
const Vec2 kMiddle{200.0F, 150.0F};

// A painter on a camera two metres in front of a 2 m white board that faces it; the
// pointer in the screen's middle aims the brush at the board's middle.
class BrushPaintTest : public ::testing::Test {
 protected:
  BrushPaintTest() : runtime(options()) {
    body = Texture::create("Body", kSide, kSide, Color::white());
    body_paint = std::make_shared<Material>("BodyPaint", Color::white(), body);
    preview = std::make_shared<Material>("Preview", Color::white());
    dot = Texture::create("Dot", 8, 8, Color::white());
    // The recipe runs when the scene is loaded, not here, so painter stays null until open() has
    // been called.
    runtime.register_scene("Paint", SceneRecipe{{}, [this](SceneBuild& b) {
                                                  SceneObject& board = b.scene().create_object("Body");
                                                  board.set_local_scale(Vec3(2.0F, 1.0F, 2.0F));
                                                  // A quarter turn about X swings the plane's upward
                                                  // face towards negative z, where the camera stands.
                                                  board.set_local_euler_angles(Vec3(-90.0F, 0.0F, 0.0F));
                                                  auto& renderer = board.add_component<MeshRenderer>();
                                                  renderer.mesh = PrimitiveMesh::Plane;
                                                  renderer.material = body_paint.get();
                                                  SceneObject& brush = b.scene().create_object("Brush");
                                                  brush.add_component<TextureProjector>().material = preview.get();
                                                  SceneObject& eye = b.scene().create_object("Camera");
                                                  eye.set_local_position(Vec3(0.0F, 0.0F, -2.0F));
                                                  eye.add_component<Camera>();
                                                  auto& paint = eye.add_component<BrushPaint>();
                                                  paint.brush = {dot.get()};
                                                  paint.Brush = &brush;
                                                  paint.Obj = &board;
                                                  painter = &paint;
                                                }});
    runtime.input().set_screen_size(kScreen);
    runtime.input().set_pointer_position(kMiddle);
    // The log is global, so lines left by earlier tests would upset the test that counts them.
    Log::global().clear_history();
  }
  // Static because it supplies the runtime's constructor argument, before the other members exist.
  static RuntimeOptions options() {
    RuntimeOptions o;
    o.store = &store();
    return o;
  }
  // One store lasts for the whole process and is shared by the tests of this fixture, so a value
  // written in one would still be there in the next.
  static MemoryStore& store() {
    static MemoryStore memory;
    return memory;
  }
  void open() {
    // A failed ASSERT returns from open() alone; the calling test would carry on with a null
    // painter.
    ASSERT_TRUE(runtime.load_scene_now("Paint"));
    frame({});
  }
  // One frame with the pointer's button and the keys held as given.
  void frame(const Input::PointerButton& button, std::initializer_list<const char*> keys = {}) {
    runtime.input().set_pointer_button(button);
    // The four mode keys are released first, so a key left out of the list counts as up this
    // frame. Holding a key over two frames means naming it in both calls.
    for (const char* key : {"E", "F", "R", "Space"}) {
      runtime.input().set_key(key, false);
    }
    for (const char* key : keys) {
      runtime.input().set_key(key, true);
    }
    runtime.advance(1.0 / 60.0);
  }
  [[nodiscard]] Color middle() const { return body->pixel(kSide / 2, kSide / 2); }

  Runtime runtime;
  std::shared_ptr<Texture> body;
  std::shared_ptr<Material> body_paint;
  std::shared_ptr<Material> preview;
  std::shared_ptr<Texture> dot;
  BrushPaint* painter = nullptr;
};

// The flags read as held, gone down this frame, and gone up this frame. A stroke is one kPress,
// any number of kHold and then kUp.
const Input::PointerButton kPress{true, true, false};
const Input::PointerButton kHold{true, false, false};
const Input::PointerButton kUp{false, false, true};

TEST_F(BrushPaintTest, theFirstStrokePaintsRedAndLaterOnesWhiteUntilThePickerIsTouched) {
  open();
  // On black, the white of the second stamp cannot be mistaken for the board's own untouched
  // white.
  body->fill(Color::black());
  frame(kPress);
  EXPECT_EQ(middle(), (Color{1.0F, 0.0F, 0.0F, 1.0F}));
  EXPECT_EQ(painter->SetColor, (Color{1.0F, 1.0F, 1.0F, 1.0F}));
  frame(kHold);
  EXPECT_EQ(middle(), Color::white());
}

TEST_F(BrushPaintTest, theBrushIsAimedThroughThePointerAndPreviewedAtAFifthOfItsSize) {
  open();
  painter->BrushSize = 2.0F;
  frame({});
  // A fifth of the brush size: 2.0 / 5 = 0.4.
  EXPECT_NEAR(painter->proj->orthographic_size, 0.4F, 1e-6F);
  EXPECT_EQ(preview->main_texture(), dot.get());
  EXPECT_EQ(preview->color, painter->SetColor);
  // The pointer is in the middle of the screen, so the brush looks straight along the camera's
  // axis, towards positive z.
  const Vec3 forward = painter->Brush->forward();
  EXPECT_NEAR(forward.z, 1.0F, 1e-4F);
  EXPECT_EQ(painter->KeepMousePos, Vec3(kMiddle.x, kMiddle.y, 0.0F));
}

struct StrokeCase {
  const char* name;
  bool every_frame;
  int held_frames;  // after the press
  int stamps;
};
TR_PRINT_CASE_BY_NAME(StrokeCase)

class BrushPaintStrokeTest : public BrushPaintTest, public ::testing::WithParamInterface<StrokeCase> {};

TEST_P(BrushPaintStrokeTest, continuousModeStampsEveryHeldFrameAndOtherwiseOnlyThePress) {
  const StrokeCase& c = GetParam();
  open();
  painter->everyFrame = c.every_frame;
  // Read after open(), so that the difference holds just the stroke: one press and three held
  // frames give 4 in continuous mode, 1 otherwise.
  const std::uint64_t before = body->revision();
  frame(kPress);
  for (int i = 0; i < c.held_frames; ++i) {
    frame(kHold);
  }
  frame(kUp);
  // The release and an idle frame follow, to show that neither adds a stamp.
  frame({});
  EXPECT_EQ(body->revision() - before, static_cast<std::uint64_t>(c.stamps));
}

INSTANTIATE_TEST_SUITE_P(Modes, BrushPaintStrokeTest,
                         ::testing::Values(StrokeCase{"continuous", true, 3, 4},
                                           StrokeCase{"one per press", false, 3, 1}),
                         CaseNamer{});

TEST_F(BrushPaintTest, eraseRestoresTheUnpaintedTextureUnderTheBrush) {
  open();
  frame(kPress);
  ASSERT_EQ(middle(), (Color{1.0F, 0.0F, 0.0F, 1.0F}));
  // The pointer goes up on the same frame as the key goes down, so the next kPress starts a new
  // stroke. Erase is a toggle and stays on after E is released.
  frame(kUp, {"E"});
  EXPECT_TRUE(painter->Erase);
  frame(kPress);
  EXPECT_EQ(middle(), Color::white());
}

TEST_F(BrushPaintTest, theModeKeysToggleOnTheFrameTheyArePressed) {
  open();
  frame({}, {"E", "F", "R"});
  EXPECT_TRUE(painter->Erase);
  // Continuous mode starts switched on, so its first toggle turns it off while the other two turn
  // on.
  EXPECT_FALSE(painter->everyFrame);
  EXPECT_TRUE(painter->RandomRotation);
  // Still held: no further toggle.
  frame({}, {"E", "F", "R"});
  EXPECT_TRUE(painter->Erase);
  // An idle frame lets the keys go; without it the R below would count as still held and toggle
  // nothing.
  frame({});
  frame({}, {"R"});
  EXPECT_FALSE(painter->RandomRotation);
  EXPECT_TRUE(painter->Erase);
}

TEST_F(BrushPaintTest, holdingSpaceMovesPaintingToTheNormalMapForGood) {
  open();
  const std::uint64_t before = body->revision();
  frame(kPress, {"Space"});
  frame(kUp);
  // Space is no longer held here, yet this press must leave the body texture alone too.
  frame(kPress);
  EXPECT_EQ(painter->painter().texture_property(), BrushPaint::kBumpMap);
  EXPECT_EQ(body->revision(), before);
  // A first stroke that reached the body would have left red here.
  EXPECT_EQ(middle(), Color::white());
}

TEST_F(BrushPaintTest, aBrushIndexOutsideTheListStampsNothingAndLogsOnce) {
  open();
  // The list holds one brush, so 0 is its sole valid index.
  painter->BrushInt = 3;
  const std::uint64_t before = body->revision();
  frame(kPress);
  // Continuous mode is on, so the held frame tries the bad index again; the log must still show
  // one line.
  frame(kHold);
  EXPECT_EQ(body->revision(), before);
  const auto lines = Log::global().history();
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                          [](const std::string& line) { return line.find("BrushInt 3") != std::string::npos; }),
            1);
}

}  // namespace
}  // namespace tr::test
