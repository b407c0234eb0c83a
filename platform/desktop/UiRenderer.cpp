/*
 * Turns the UI of one frame into coloured triangles and draws them with OpenGL. record walks the
 * UI systems and gathers vertices in vertices_; a change of texture, shader kind or clip makes
 * flush close them into a Batch, so draw order is kept while neighbours share a draw call.
 * same_as_last can then compare the result with the frame before, and hand_over makes it the
 * current one. upload copies that frame to the GL buffer and draw_uploaded draws it, once per
 * upload. Coordinates are pixels with y pointing up.
 */
#include "platform/desktop/UiRenderer.h"

#include <GL/glcorearb.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <numbers>
#include <string>

#include "platform/ads/HouseAds.h"
#include "platform/core/ErrorReport.h"
#include "platform/core/Log.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RawImage.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Toast.h"
#include "platform/ui/UiSystem.h"

namespace tr {

namespace {

// Maps pixels to clip space: on a 1280 wide screen x = 640 gives 0, and y = 0 gives -1, the bottom
// edge. The attribute locations must match the pointers set up in the UiRenderer constructor.
constexpr const char* kVertex = R"(#version 330 core
layout(location = 0) in vec2 a_position;
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec4 a_color;
uniform vec2 u_screen;
out vec2 v_uv;
out vec4 v_color;
void main() {
  v_uv = a_uv;
  v_color = a_color;
  gl_Position = vec4(a_position / u_screen * 2.0 - 1.0, 0.0, 1.0);
}
)";

// Three programs, one per kind of batch, so no pixel pays for what its batch does not
// use (a software GL runs both sides of a choice, and a texture lookup is most of a
// flat panel's cost): TINTED tints an RGBA texture, COVERAGE reads glyph coverage from
// the red channel, and neither is a flat colour.
constexpr const char* kFragment = R"(
in vec2 v_uv;
in vec4 v_color;
#if defined(TINTED) || defined(COVERAGE)
uniform sampler2D u_texture;
#endif
out vec4 o_color;
void main() {
#if defined(COVERAGE)
  o_color = vec4(v_color.rgb, v_color.a * texture(u_texture, v_uv).r);
#elif defined(TINTED)
  o_color = v_color * texture(u_texture, v_uv);
#else
  o_color = v_color;
#endif
}
)";

constexpr Rect kWholeTexture{0.0F, 0.0F, 1.0F, 1.0F};

Color times(const Color& a, const Color& b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

// Pixel sizes are rounded so a few atlases serve every text: exact up to 32 px,
// then in steps of 4.
int atlas_size_for(float pixels) {
  // The lower bound of 6 also catches zero and negative sizes.
  const int exact = std::max(6, static_cast<int>(std::lround(pixels)));
  // Rounds to the nearest multiple of 4 with integer division: 33 gives 35 / 4 * 4 = 32, 34 gives
  // 36, 46 gives 48. Anything larger stops at 256.
  return exact <= 32 ? exact : std::min(256, (exact + 2) / 4 * 4);
}

// Picks a hue from the hash of the name, so a name keeps its colour while the program runs. The
// hue runs from 0 up to 6, one unit per sixth of the colour wheel, and x is the channel that rises
// or falls within that sixth. A remainder of 90 gives hue 1.5, x = 0.5 and the pure colour (0.5,
// 1, 0), returned as (0.525, 0.8, 0.25).
Color icon_color(const std::string& name) {
  const std::size_t h = std::hash<std::string>{}(name);
  const float hue = static_cast<float>(h % 360U) / 60.0F;
  const float x = 1.0F - std::abs(std::fmod(hue, 2.0F) - 1.0F);
  Color c{0.0F, 0.0F, 0.0F, 1.0F};
  switch (static_cast<int>(hue)) {
    case 0:
      c = {1.0F, x, 0.0F, 1.0F};
      break;
    case 1:
      c = {x, 1.0F, 0.0F, 1.0F};
      break;
    case 2:
      c = {0.0F, 1.0F, x, 1.0F};
      break;
    case 3:
      c = {0.0F, x, 1.0F, 1.0F};
      break;
    case 4:
      c = {x, 0.0F, 1.0F, 1.0F};
      break;
    default:
      c = {1.0F, 0.0F, x, 1.0F};
      break;
  }
  // Squeezes each colour channel into 0.25 to 0.80, away from black and from full brightness,
  // since draw_ads puts a white letter on top.
  return {0.25F + 0.55F * c.r, 0.25F + 0.55F * c.g, 0.25F + 0.55F * c.b, 1.0F};
}

Rect inset(const Rect& r, float by) { return {r.x + by, r.y + by, r.width - 2.0F * by, r.height - 2.0F * by}; }

// A colour moved towards white by `share`; a translucent one also gains opacity, so a
// see-through plate lights up visibly.
Color lighter(const Color& c, float share) {
  // With a share of 0.22 a channel of 0.5 becomes 0.61, while an alpha of 0.5 becomes only 0.566
  // because of the extra factor 0.6.
  return {c.r + (1.0F - c.r) * share, c.g + (1.0F - c.g) * share, c.b + (1.0F - c.b) * share,
          std::min(1.0F, c.a + (1.0F - c.a) * share * 0.6F)};
}

// The turn of a UI object about the screen's normal, radians, positive anticlockwise
// (a steering wheel's image turns with its object).
float screen_turn(const SceneObject& object) {
  const Quat& q = object.local_rotation();
  // For a rotation about z alone, q.z and q.w are the sine and cosine of half the angle, hence the
  // doubling: 0.707 and 0.707 give a quarter turn. The result may be a full turn off, which makes
  // no difference to the sine and cosine in turn_points.
  return 2.0F * std::atan2(q.z, q.w);
}

// Rotates the points in place, anticlockwise for positive angles as y points up: a point 10 to the
// right of the centre ends 10 above it after a quarter turn.
void turn_points(std::vector<Vec2>& points, const Vec2& centre, float radians) {
  const float c = std::cos(radians);
  const float s = std::sin(radians);
  for (Vec2& p : points) {
    const Vec2 d = p - centre;
    p = centre + Vec2(d.x * c - d.y * s, d.x * s + d.y * c);
  }
}

}  // namespace

// Needs a current GL context. ok_ becomes true only after the three programs are built; without it
// record gathers nothing and upload sends nothing. A missing font does not clear it, so panels and
// images are still drawn.
UiRenderer::UiRenderer(GlTextureCache& textures, std::unique_ptr<FontFace> font)
    : textures_(textures), font_(std::move(font)) {
  // The order must agree with kFlat, kTinted and kCoverage, which index programs_ and
  // screen_uniforms_ in draw_uploaded.
  constexpr std::array<const char*, kPrograms> kDefines{"", "#define TINTED 1\n", "#define COVERAGE 1\n"};
  for (std::size_t i = 0; i < kPrograms; ++i) {
    // GLSL wants #version before anything else, so kFragment carries no version line and the
    // define is slipped in between the two.
    programs_[i] = make_program("ui", kVertex, std::string("#version 330 core\n") + kDefines[i] + kFragment, {});
    if (!programs_[i]) {
      return;
    }
    screen_uniforms_[i] = uniform(programs_[i], "u_screen");
    // The first program is the flat one and declares no u_texture. The others read texture unit 0,
    // the unit draw_uploaded makes active.
    if (i > 0) {
      gl.UseProgram(programs_[i].id());
      gl.Uniform1i(uniform(programs_[i], "u_texture"), 0);
    }
  }
  gl.UseProgram(0);
  vao_ = make_vertex_array();
  buffer_ = make_buffer();
  gl.BindVertexArray(vao_.id());
  gl.BindBuffer(GL_ARRAY_BUFFER, buffer_.id());
  // The offsets describe Vertex as eight packed floats: position at 0, uv after 2, colour after 4.
  // A change to Vertex has to be repeated here and in kVertex. The vertex array remembers the
  // buffer, so upload can replace the buffer's contents without setting the pointers again.
  const GLsizei stride = sizeof(Vertex);
  gl.EnableVertexAttribArray(0);
  gl.VertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, nullptr);
  gl.EnableVertexAttribArray(1);
  gl.VertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, buffer_offset(2 * sizeof(float)));
  gl.EnableVertexAttribArray(2);
  gl.VertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, buffer_offset(4 * sizeof(float)));
  gl.BindVertexArray(0);
  ok_ = true;
  if (font_ == nullptr) {
    report_error("renderer", "no UI font; texts are not drawn");
  }
}

UiRenderer::~UiRenderer() = default;

// ---------------------------------------------------------------------------------
// Batching.

void UiRenderer::use(glapi::Uint texture, bool coverage) {
  if (texture != texture_ || coverage != coverage_) {
    flush();
    texture_ = texture;
    coverage_ = coverage;
    // The solid spot belongs to the atlas just left; text sets it again after switching to its own
    // atlas.
    solid_ = false;
  }
}

// Prepares for a flat colour and returns the uv the caller must use with it. If the open batch is
// a glyph batch whose atlas has a solid spot, the shape joins that batch: the returned rect has no
// size, so every corner samples that one spot. Otherwise the white texture is selected.
Rect UiRenderer::use_flat() {
  // A panel between two labels would otherwise cost a draw of its own, and a software
  // GL pays for every draw on the frame's own thread.
  if (coverage_ && solid_) {
    return Rect{solid_uv_.x, solid_uv_.y, 0.0F, 0.0F};
  }
  use(textures_.white(), false);
  return kWholeTexture;
}

// Sets the clip for the vertices that follow. A rect covering the whole screen counts as no
// clipping, so full-screen elements do not split batches. clip_ is compared only while clipping_
// is set, as it may otherwise hold an old rect.
void UiRenderer::clip(const Rect& rect) {
  const bool whole = rect.x <= 0.0F && rect.y <= 0.0F && rect.x + rect.width >= static_cast<float>(width_) &&
                     rect.y + rect.height >= static_cast<float>(height_);
  if ((whole && !clipping_) || (!whole && clipping_ && rect == clip_)) {
    return;
  }
  flush();
  clipping_ = !whole;
  clip_ = rect;
}

// Closes the pending vertices into one batch, stamped with the current texture, shader kind and
// clip. With nothing pending it does nothing, so state changes in a row leave no empty batches.
void UiRenderer::flush() {
  if (vertices_.empty()) {
    return;
  }
  // The batch must be recorded before the insert below, since its start is the size of
  // frame_vertices_ so far: with 12 vertices there and 6 pending, it covers 6 from index 12. An
  // unclipped batch stores a default Rect, so a leftover clip_ does not reach the comparison in
  // same_as_last.
  batches_.push_back(
      Batch{texture_, coverage_, clipping_, clipping_ ? clip_ : Rect{}, frame_vertices_.size(), vertices_.size()});
  frame_vertices_.insert(frame_vertices_.end(), vertices_.begin(), vertices_.end());
  vertices_.clear();
}

void UiRenderer::triangle(const Vertex& a, const Vertex& b, const Vertex& c) {
  vertices_.push_back(a);
  vertices_.push_back(b);
  vertices_.push_back(c);
}

// Adds a rectangle as two triangles, six vertices, to the open batch. The caller must already have
// chosen the texture with use or use_flat, and uv must belong to that choice. Fully transparent
// rectangles are dropped.
void UiRenderer::quad(const Rect& rect, const Rect& uv, const Color& color) {
  if (rect.empty() || color.a <= 0.0F) {
    return;
  }
  const Vertex v0{rect.x, rect.y, uv.x, uv.y, color.r, color.g, color.b, color.a};
  const Vertex v1{rect.x + rect.width, rect.y, uv.x + uv.width, uv.y, color.r, color.g, color.b, color.a};
  const Vertex v2{
      rect.x + rect.width, rect.y + rect.height, uv.x + uv.width, uv.y + uv.height, color.r, color.g, color.b, color.a};
  const Vertex v3{rect.x, rect.y + rect.height, uv.x, uv.y + uv.height, color.r, color.g, color.b, color.a};
  triangle(v0, v1, v2);
  triangle(v0, v2, v3);
  ++quads_;
}

// Adds a polygon whose triangles all share points[0], so the whole outline must be visible from
// that point, as in a convex shape. Five points give three triangles, nine vertices. The winding
// is free because draw_uploaded turns culling off. The shape counts as one quad in the statistics,
// whatever its number of triangles.
void UiRenderer::fan(const std::vector<Vec2>& points, const std::vector<Vec2>& uvs, const Color& color) {
  if (points.size() < 3 || uvs.size() != points.size() || color.a <= 0.0F) {
    return;
  }
  auto vertex = [&](std::size_t i) {
    return Vertex{points[i].x, points[i].y, uvs[i].x, uvs[i].y, color.r, color.g, color.b, color.a};
  };
  for (std::size_t i = 1; i + 1 < points.size(); ++i) {
    triangle(vertex(0), vertex(i), vertex(i + 1));
  }
  ++quads_;
}

// Draws a filled rectangle with round corners as a fan round its centre: the centre, 7 points on
// each of 4 corner arcs and one closing point make 30 points, or 28 triangles.
void UiRenderer::rounded(const Rect& rect, float radius, const Color& color) {
  if (rect.empty() || color.a <= 0.0F) {
    return;
  }
  const Rect uv = use_flat();
  // Half the shorter side is the limit, so a large radius gives a pill: a 300 by 64 box asked for
  // 100 gets 32.
  const float r = std::min({radius, rect.width * 0.5F, rect.height * 0.5F});
  if (r < 1.0F) {
    quad(rect, uv, color);
    return;
  }
  std::vector<Vec2> points;
  points.push_back(rect.center());
  constexpr int kSteps = 6;
  const std::array<Vec2, 4> centres{Vec2(rect.x + rect.width - r, rect.y + r),
                                    Vec2(rect.x + rect.width - r, rect.y + rect.height - r),
                                    Vec2(rect.x + r, rect.y + rect.height - r), Vec2(rect.x + r, rect.y + r)};
  for (int corner = 0; corner < 4; ++corner) {
    // The corners go anticlockwise from the bottom right, whose arc starts at -90 degrees; the
    // next ones start at 0, 90 and 180. This order must match centres, or the outline would cross
    // itself.
    const float start = (static_cast<float>(corner) - 1.0F) * 0.5F * std::numbers::pi_v<float>;
    for (int s = 0; s <= kSteps; ++s) {
      const float a = start + 0.5F * std::numbers::pi_v<float> * static_cast<float>(s) / kSteps;
      points.push_back(centres[static_cast<std::size_t>(corner)] + Vec2(std::cos(a), std::sin(a)) * r);
    }
  }
  // Closes the ring. points[0] is the centre, so the first point of the outline is points[1].
  points.push_back(points[1]);
  fan(points, std::vector<Vec2>(points.size(), uv.center()), color);
}

void UiRenderer::solid(const Rect& rect, const Color& color) {
  const Rect uv = use_flat();
  quad(rect, uv, color);
}

// Returns the glyph atlas for a pixel size, building it and its texture on first use and keeping
// it in atlases_. Null means there is no font. Since text calls this while the frame is recorded,
// record needs the GL context too.
UiRenderer::Atlas* UiRenderer::atlas(int pixel_size) {
  if (font_ == nullptr) {
    return nullptr;
  }
  auto it = atlases_.find(pixel_size);
  if (it == atlases_.end()) {
    Atlas made;
    made.atlas = std::make_unique<FontAtlas>(*font_, pixel_size);
    made.texture = make_texture();
    gl.BindTexture(GL_TEXTURE_2D, made.texture.id());
    set_linear_clamped_sampling();
    // The coverage has one byte a pixel, and GL by default expects rows to start at multiples of 4
    // bytes. Rows 510 wide would be read as 512 and the glyphs would come out slanted.
    gl.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    gl.TexImage2D(GL_TEXTURE_2D, 0, GL_R8, made.atlas->width(), made.atlas->height(), 0, GL_RED, GL_UNSIGNED_BYTE,
                  made.atlas->coverage().empty() ? nullptr : made.atlas->coverage().data());
    it = atlases_.emplace(pixel_size, std::move(made)).first;
  }
  return &it->second;
}

// Lays out and draws a string in rect. pixel_size only chooses the atlas, and layout_text works
// from that atlas, so a request for 46 is laid out with the atlas for 48.
void UiRenderer::text(std::string_view content, const Rect& rect, float pixel_size, const Color& color,
                      TextAlignment alignment) {
  if (content.empty() || color.a <= 0.0F) {
    return;
  }
  Atlas* a = atlas(atlas_size_for(pixel_size));
  if (a == nullptr || a->atlas->width() == 0) {
    return;
  }
  use(a->texture.id(), true);
  // Must follow use, which clears solid_ when the atlas changes. From here on use_flat can place
  // panels in this glyph batch.
  solid_ = a->atlas->has_solid();
  solid_uv_ = a->atlas->solid_uv();
  for (const PlacedGlyph& g : layout_text(*a->atlas, content, rect, alignment)) {
    quad(g.box, Rect::from_min_max(g.uv_min, g.uv_max), color);
    ++glyphs_;
  }
}

// ---------------------------------------------------------------------------------
// What is drawn.

void UiRenderer::draw_elements(Runtime& runtime) {
  const UiSystem* ui = runtime.system<UiSystem>();
  if (ui == nullptr) {
    return;
  }
  for (const UiElement& element : ui->draw_list()) {
    const SceneObject* object = element.object.get();
    if (object == nullptr || !object->active_in_hierarchy()) {
      continue;
    }
    // The intersection only decides whether the element can be skipped. A partly visible one is
    // drawn in full and cut by the scissor that clip asks for.
    const Rect shown = element.rect.intersection(element.clip);
    if (shown.empty()) {
      continue;
    }
    clip(element.clip);
    const Button* button = object->get_component<Button>();
    const Color tint = button != nullptr ? button->tint() : Color::white();
    const ButtonLook look = button != nullptr ? button->look() : ButtonLook::Normal;
    if (const Image* image = object->get_component<Image>(); image != nullptr && image->enabled()) {
      const Sprite* sprite = image->sprite.get();
      // Without a sprite the image is a flat colour, which may join the batch before it.
      Vec2 flat_uv(0.0F);
      if (sprite != nullptr) {
        use(textures_.get(sprite->texture()), false);
      } else {
        flat_uv = use_flat().center();
      }
      // The mouse over a button lights it up; held down, it sinks a little and darkens.
      const Rect& r = element.rect;
      // The sink is 4 percent of the shorter side, taken off each edge: a pressed 200 by 50 button
      // shrinks by 2 pixels all round.
      const float sink = look == ButtonLook::Pressed ? std::min(r.width, r.height) * 0.04F : 0.0F;
      FillShape shape = image->fill_shape(inset(r, sink));
      // Below this angle the turn would not show, so the usual upright element skips the
      // trigonometry.
      if (const float turn = screen_turn(*object); std::abs(turn) > 1e-4F) {
        turn_points(shape.points, r.center(), turn);
      }
      Color color = times(image->color, tint);
      if (look == ButtonLook::Highlighted) {
        color = lighter(color, 0.22F);
      }
      // The open batch may be a glyph atlas, where the shape's own uvs would pick up bits of
      // letters. Every point is moved to the flat spot instead.
      if (sprite == nullptr) {
        std::fill(shape.uvs.begin(), shape.uvs.end(), flat_uv);
      }
      fan(shape.points, shape.uvs, color);
      if (look == ButtonLook::Highlighted || look == ButtonLook::Pressed) {
        const float t = std::max(2.0F, 3.0F * element.scale);
        const Color rim =
            look == ButtonLook::Highlighted ? Color{1.0F, 1.0F, 1.0F, 0.9F} : Color{0.0F, 0.0F, 0.0F, 0.5F};
        const Rect b = inset(r, sink);
        // The side strips are shorter by t at both ends so that they do not overlap the top and
        // bottom ones. The rim is translucent, and an overlap would show as stronger corners.
        solid(Rect{b.x, b.y, b.width, t}, rim);
        solid(Rect{b.x, b.y + b.height - t, b.width, t}, rim);
        solid(Rect{b.x, b.y + t, t, b.height - 2.0F * t}, rim);
        solid(Rect{b.x + b.width - t, b.y + t, t, b.height - 2.0F * t}, rim);
      }
    }
    if (const RawImage* raw = object->get_component<RawImage>(); raw != nullptr && raw->enabled()) {
      use(textures_.get(raw->shown_texture()), false);
      quad(element.rect, raw->uv_rect, times(raw->color, tint));
    }
    if (const Slider* slider = object->get_component<Slider>(); slider != nullptr && slider->enabled()) {
      // A slider without graphics of its own: a track and its filled part.
      const Rect& r = element.rect;
      const float radius = std::min(r.height * 0.5F, 12.0F * element.scale);
      rounded(r, radius, Color{0.05F, 0.07F, 0.06F, 0.65F});
      const float share = std::clamp(slider->normalized(), 0.0F, 1.0F);
      const Rect inner = inset(r, std::min(3.0F * element.scale, r.height * 0.2F));
      if (share > 0.0F) {
        // rounded limits the radius to half the width, so a short fill stays inside its share: 10
        // pixels wide, it gets a radius of 5 at most.
        rounded(Rect{inner.x, inner.y, inner.width * share, inner.height}, radius, Color{0.98F, 0.78F, 0.16F, 1.0F});
      }
    }
    if (const Text* label = object->get_component<Text>(); label != nullptr && label->enabled()) {
      const float size = static_cast<float>(label->font_size) * element.scale;
      if (label->outline.a > 0.0F) {
        // The rim: the label drawn in the outline colour round its place, then on top.
        const float o = std::max(1.0F, size * 0.07F);
        // The diagonal copies are scaled by 0.7, close to 1 / sqrt(2), which keeps them about as
        // far out as the straight ones. An outlined label costs nine times the glyphs of a plain
        // one.
        for (const Vec2 d : {Vec2(-o, 0.0F), Vec2(o, 0.0F), Vec2(0.0F, -o), Vec2(0.0F, o), Vec2(-o, -o) * 0.7F,
                             Vec2(o, -o) * 0.7F, Vec2(-o, o) * 0.7F, Vec2(o, o) * 0.7F}) {
          const Rect moved{element.rect.x + d.x, element.rect.y + d.y, element.rect.width, element.rect.height};
          text(label->text, moved, size, label->outline, label->alignment);
        }
      }
      text(label->text, element.rect, size, label->color, label->alignment);
    }
  }
  // Lifts the last element's clip, which would otherwise cut the immediate buttons, the toast and
  // the ads drawn next.
  clip(Rect{0.0F, 0.0F, static_cast<float>(width_), static_cast<float>(height_)});
}

void UiRenderer::draw_immediate(Runtime& runtime) {
  const UiSystem* ui = runtime.system<UiSystem>();
  if (ui == nullptr) {
    return;
  }
  for (const ImmediateButton& b : ui->immediate_buttons()) {
    rounded(b.rect, 6.0F * unit_, b.pressed ? Color{0.25F, 0.25F, 0.25F, 0.92F} : Color{0.12F, 0.12F, 0.12F, 0.85F});
    // The label follows the button's height up to a limit: at unit_ 1 a 30 pixel button gets 16.5,
    // a 60 pixel one 22 instead of 33.
    text(b.label, b.rect, std::min(b.rect.height * 0.55F, 22.0F * unit_), Color::white(), TextAlignment::Center);
  }
}

// Draws the current toast, if there is one, in a box sized to its widest line. Without a font
// there is nothing to measure and the box keeps its minimum of 300 units.
void UiRenderer::draw_toast(Runtime& runtime) {
  const Toast* toast = runtime.system<Toast>();
  const ToastMessage* message = toast != nullptr ? toast->current() : nullptr;
  if (message == nullptr) {
    return;
  }
  float width = 300.0F * unit_;
  // One line a line of the message (a failed address: the reason over the address, a
  // little smaller so a long address fits).
  const std::u32string codepoints = decode_utf8(message->text);
  const auto lines = static_cast<float>(std::count(codepoints.begin(), codepoints.end(), U'\n') + 1);
  const float size = (lines > 1.0F ? 22.0F : 26.0F) * unit_;
  // The same size is passed to text below, so the width is measured with the atlas the message is
  // drawn from.
  if (Atlas* a = atlas(atlas_size_for(size))) {
    std::size_t start = 0;
    // The last line has no newline after it, so find fails and min puts the end at the string's
    // size; start then passes the size and the loop stops. For "ab\ncd" the lines are 0 to 2 and 3
    // to 5, then start is 6.
    while (start <= codepoints.size()) {
      const std::size_t end = std::min(codepoints.find(U'\n', start), codepoints.size());
      width = std::max(
          width, text_width(*a->atlas, std::u32string_view(codepoints).substr(start, end - start)) + 60.0F * unit_);
      start = end + 1;
    }
  }
  width = std::min(width, static_cast<float>(width_) * 0.9F);
  // One line gives 64 units, two give 92, three 120.
  const float height = (64.0F + 28.0F * (lines - 1.0F)) * unit_;
  // A bottom toast sits clear of the row of buttons the menus keep along the bottom
  // edge (up to 90 units high), so it never hides what the player may press next.
  const float top_margin = 60.0F * unit_;
  const float bottom_margin = 100.0F * unit_;
  // y points up and names the box's lower edge, so a top toast has its own height subtracted as
  // well as the margin.
  const float y =
      message->position == ToastPosition::Top ? static_cast<float>(height_) - top_margin - height : bottom_margin;
  const Rect box{(static_cast<float>(width_) - width) * 0.5F, y, width, height};
  rounded(box, 32.0F * unit_, Color{0.08F, 0.08F, 0.08F, 0.88F});
  text(message->text, inset(box, 12.0F * unit_), size, Color::white(), TextAlignment::Center);
}

// Draws the visible banners, then the open panel over them. As the last step of record, this
// covers everything else in the UI.
void UiRenderer::draw_ads(Runtime& runtime, const AdsOverlay& overlay) {
  HouseAds* ads = runtime.system<HouseAds>();
  if (ads == nullptr) {
    return;
  }
  const Vec2 screen(static_cast<float>(width_), static_cast<float>(height_));
  auto icon = [&](const std::string& name, const std::string& letter_from, const Rect& where) {
    const auto* texture = runtime.assets().find_as<Texture>(name);
    if (texture != nullptr && !texture->empty()) {
      use(textures_.get(*texture), false);
      quad(where, kWholeTexture, Color::white());
      return;
    }
    // No picture for this creative: a tile in a colour of its own with its initial.
    rounded(where, where.height * 0.18F, icon_color(name));
    text(letter_from.empty() ? std::string("?") : letter_from.substr(0, 1), where, where.height * 0.6F, Color::white(),
         TextAlignment::Center);
  };
  for (const HouseAds::Banner& banner : ads->banners()) {
    if (!banner.visible) {
      continue;
    }
    const Rect strip = banner_rect(banner.position, screen);
    solid(strip, Color{0.97F, 0.97F, 0.95F, 1.0F});
    const float pad = strip.height * 0.12F;
    // The picture is a square set by the strip's height: a strip 100 high has a padding of 12 and
    // a picture of 76.
    const Rect picture{strip.x + pad, strip.y + pad, strip.height - 2.0F * pad, strip.height - 2.0F * pad};
    icon(banner.creative.icon_texture, banner.creative.advertiser, picture);
    const Rect action = banner_action_rect(strip);
    // The headline gets what lies between picture and action button, with one pad on either side,
    // hence two pads off the width.
    const Rect words{picture.x + picture.width + pad, strip.y, action.x - picture.x - picture.width - 2.0F * pad,
                     strip.height};
    text(banner.creative.headline, words, strip.height * 0.26F, Color{0.1F, 0.1F, 0.1F, 1.0F}, TextAlignment::Left);
    rounded(action, action.height * 0.3F,
            overlay.action_held(banner.id) ? Color{0.10F, 0.40F, 0.17F, 1.0F} : Color{0.16F, 0.55F, 0.25F, 1.0F});
    text(banner.creative.call_to_action, action, action.height * 0.42F, Color::white(), TextAlignment::Center);
  }
  const HouseAds::Panel panel = ads->showing();
  if (panel.kind == HouseAds::PanelKind::None) {
    return;
  }
  const AdsPanelLayout l = layout_ads_panel(panel, screen);
  solid(l.backdrop, Color{0.0F, 0.0F, 0.0F, 0.78F});
  rounded(l.card, 18.0F * unit_, Color{0.98F, 0.98F, 0.96F, 1.0F});
  icon(panel.creative.icon_texture, panel.creative.advertiser, l.icon);
  text(panel.creative.headline, l.headline, 34.0F * unit_, Color{0.08F, 0.08F, 0.08F, 1.0F}, TextAlignment::Left);
  text(panel.creative.advertiser, l.advertiser, 24.0F * unit_, Color{0.35F, 0.35F, 0.35F, 1.0F}, TextAlignment::Left);
  rounded(l.action, l.action.height * 0.3F,
          overlay.action_held() ? Color{0.10F, 0.40F, 0.17F, 1.0F} : Color{0.16F, 0.55F, 0.25F, 1.0F});
  text(panel.creative.call_to_action, l.action, 32.0F * unit_, Color::white(), TextAlignment::Center);
  text(l.status_text, l.status, 20.0F * unit_, Color{0.3F, 0.3F, 0.3F, 1.0F}, TextAlignment::Center);
  if (l.close_shown) {
    const Color back = overlay.close_held() ? Color{0.45F, 0.45F, 0.45F, 1.0F} : Color{0.2F, 0.2F, 0.2F, 0.9F};
    rounded(l.close, l.close.height * 0.5F, back);
    text(l.close_label, l.close, l.close.height * 0.5F, Color::white(), TextAlignment::Center);
  }
}

// Gathers the whole frame on the CPU; nothing reaches the screen until upload and draw_uploaded.
// The four draw calls run from back to front, so their order is the stacking order.
void UiRenderer::record(Runtime& runtime, int width, int height, const AdsOverlay& overlay) {
  batches_.clear();
  frame_vertices_.clear();
  vertices_.clear();
  // Set before the early return, so that same_as_last and hand_over see the new size even when
  // nothing is drawn.
  width_ = width;
  height_ = height;
  if (!ok_ || width <= 0 || height <= 0) {
    return;
  }
  // The size of one layout unit in pixels against a 1280 by 720 screen, taking the tighter side so
  // that content fits: 1920 by 1080 gives 1.5, 1920 by 720 gives 1.
  unit_ = std::min(static_cast<float>(width) / 1280.0F, static_cast<float>(height) / 720.0F);
  // State is reset directly rather than through use and clip, as there are no pending vertices to
  // flush. Without this the previous frame's atlas or clip would carry over.
  texture_ = textures_.white();
  coverage_ = false;
  solid_ = false;
  clipping_ = false;
  draw_elements(runtime);
  draw_immediate(runtime);
  draw_toast(runtime);
  draw_ads(runtime, overlay);
  // Nothing else closes the last batch; without this the shapes drawn last would be missing.
  flush();
}

// Tells whether the frame just recorded equals the one last handed over. Call it between record
// and hand_over, because hand_over swaps the two. The cheap comparisons come first and the vertex
// bytes last; the empty check keeps memcmp from being given null pointers.
bool UiRenderer::same_as_last() const {
  return width_ == last_width_ && height_ == last_height_ && batches_ == last_batches_ &&
         frame_vertices_.size() == last_vertices_.size() &&
         (frame_vertices_.empty() ||
          std::memcmp(frame_vertices_.data(), last_vertices_.data(), frame_vertices_.size() * sizeof(Vertex)) == 0);
}

// Makes the recorded frame the last one and reports its counts, which then start again from zero.
// Swapping instead of copying lets the vectors keep their memory; what lands in batches_ and
// frame_vertices_ is an older frame, which record clears.
void UiRenderer::hand_over(UiFrameStats& stats) {
  stats = UiFrameStats{};
  stats.quads = quads_;
  stats.glyphs = glyphs_;
  stats.draw_calls = ok_ && width_ > 0 && height_ > 0 ? static_cast<int>(batches_.size()) : 0;
  quads_ = 0;
  glyphs_ = 0;
  last_batches_.swap(batches_);
  last_vertices_.swap(frame_vertices_);
  last_width_ = width_;
  last_height_ = height_;
}

void UiRenderer::submit(glapi::Uint framebuffer) {
  upload();
  draw_uploaded(framebuffer);
}

// Sends the last handed-over frame to the GL buffer. The batches and size are copied, so a later
// hand_over does not disturb what draw_uploaded is about to draw. With nothing to send, the batch
// list stays empty and draw_uploaded returns at once.
void UiRenderer::upload() {
  uploaded_batches_.clear();
  uploaded_width_ = last_width_;
  uploaded_height_ = last_height_;
  if (!ok_ || last_width_ <= 0 || last_height_ <= 0 || last_batches_.empty()) {
    return;
  }
  uploaded_batches_ = last_batches_;
  gl.BindBuffer(GL_ARRAY_BUFFER, buffer_.id());
  // Respecifying the whole store each time lets the driver hand out fresh memory instead of
  // waiting for draws still reading the old contents.
  gl.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(last_vertices_.size() * sizeof(Vertex)), last_vertices_.data(),
                GL_STREAM_DRAW);
}

// Draws the uploaded batches into framebuffer and then forgets them, so a second call without
// another upload draws nothing. Depth testing and culling stay off afterwards, and the framebuffer
// and viewport stay set, so later passes must choose their own.
void UiRenderer::draw_uploaded(glapi::Uint framebuffer) {
  const int width = uploaded_width_;
  const int height = uploaded_height_;
  if (uploaded_batches_.empty()) {
    return;
  }
  gl.BindFramebuffer(GL_FRAMEBUFFER, framebuffer);
  gl.Viewport(0, 0, width, height);
  gl.Disable(GL_DEPTH_TEST);
  gl.Disable(GL_CULL_FACE);
  gl.Enable(GL_BLEND);
  // Alpha has its own factors so that the target's opacity adds up properly: a half-transparent
  // shape over an opaque pixel leaves 0.5 + 1 * 0.5 = 1. With the colour factors it would leave
  // 0.75.
  gl.BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  // Uniform values belong to a program, so the screen size has to be set in each of them.
  for (std::size_t i = 0; i < kPrograms; ++i) {
    gl.UseProgram(programs_[i].id());
    gl.Uniform2f(screen_uniforms_[i], static_cast<float>(width), static_cast<float>(height));
  }
  // kPrograms is no valid index, so the first batch is sure to bind its program.
  std::size_t used = kPrograms;
  gl.BindVertexArray(vao_.id());
  gl.ActiveTexture(GL_TEXTURE0);
  bool clipping = false;
  gl.Disable(GL_SCISSOR_TEST);
  for (const Batch& b : uploaded_batches_) {
    if (b.clipping) {
      if (!clipping) {
        gl.Enable(GL_SCISSOR_TEST);
        clipping = true;
      }
      // The scissor box is measured from the bottom left, like the UI's coordinates, so y needs no
      // flipping. The sizes are kept from going negative, which GL rejects as an error.
      gl.Scissor(static_cast<GLint>(std::floor(b.clip.x)), static_cast<GLint>(std::floor(b.clip.y)),
                 static_cast<GLsizei>(std::max(0.0F, std::ceil(b.clip.width))),
                 static_cast<GLsizei>(std::max(0.0F, std::ceil(b.clip.height))));
    } else if (clipping) {
      gl.Disable(GL_SCISSOR_TEST);
      clipping = false;
    }
    // Without a texture the batch is a flat colour (white would only multiply by one).
    const std::size_t program = b.coverage ? kCoverage : b.texture != 0 ? kTinted : kFlat;
    if (program != used) {
      gl.UseProgram(programs_[program].id());
      used = program;
    }
    if (program != kFlat) {
      gl.BindTexture(GL_TEXTURE_2D, b.texture != 0 ? b.texture : textures_.white());
    }
    gl.DrawArrays(GL_TRIANGLES, static_cast<GLint>(b.first), static_cast<GLsizei>(b.count));
  }
  gl.Disable(GL_SCISSOR_TEST);
  gl.Disable(GL_BLEND);
  gl.BindVertexArray(0);
  gl.UseProgram(0);
  uploaded_batches_.clear();
}

}  // namespace tr
