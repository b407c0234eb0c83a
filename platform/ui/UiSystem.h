#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Runtime.h"
#include "platform/render/Rect.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/ScrollContent.h"

namespace tr {

// One laid-out object of a UI tree, in draw order.
struct UiElement {
  Ref<SceneObject> object;
  Rect rect;           // screen pixels, origin at the bottom-left corner
  Rect clip;           // the part that shows: the screen, narrowed by scroll viewports above
  float scale = 1.0F;  // its canvas's scale
};

// What one pointer (a mouse or a finger) does, as seen in the current frame.
struct PointerState {
  Vec2 position{0.0F};
  bool held = false;
  bool went_down = false;  // this frame
  bool went_up = false;    // this frame
};

// A button drawn by immediate-mode code this frame (see gui_button).
struct ImmediateButton {
  Rect rect;  // screen pixels, origin at the bottom-left corner
  std::string label;
  bool pressed = false;
};

enum class NavDirection { Left = 0, Right = 1, Up = 2, Down = 3 };

// The UI service. Each frame it lays out every canvas for the screen size (late step,
// and again before rendering when the scene changed) and builds the draw list: every
// active object of every canvas tree, canvases in sort order, each tree in scene order,
// so later elements draw on top.
//
// Pointer events from the front-end (or a test) are queued and handled at the start of
// the next frame, before any component runs. A press goes to the topmost element under
// the pointer that takes presses: a button, or an image marked as a raycast target
// (which swallows it unless it sits inside a button). Inactive buttons and buttons that
// are not pressable are passed over. Releasing over the same button clicks it, once; a
// release elsewhere does not. The pressed button becomes the selected element, a press
// on nothing clears the selection; the keyboard and gamepad move the selection
// (navigate) and click it (submit).
//
// Immediate-mode buttons (gui_button) draw over every canvas and take presses first.
class UiSystem final : public System {
 public:
  // Pointer travel, in pixels, after which a press inside a scroll viewport becomes a
  // drag of its content instead of a button press.
  static constexpr float kDragThreshold = 10.0F;

  explicit UiSystem(const Vec2& screen_size = Vec2(1280.0F, 720.0F)) : screen_size_(screen_size) {}

  void set_screen_size(const Vec2& size);
  [[nodiscard]] const Vec2& screen_size() const { return screen_size_; }

  // Lays out every canvas now (the frame does this on its own).
  void layout(Runtime& runtime);
  [[nodiscard]] const std::vector<UiElement>& draw_list() const { return elements_; }
  // The button a press at `position` would go to under the last layout, or null.
  [[nodiscard]] Button* hit_test(const Vec2& position) const;

  // Pointer input, screen pixels from the bottom-left corner. `pointer` tells mice and
  // fingers apart; 0 is the primary one.
  void pointer_down(const Vec2& position, int pointer = 0);
  void pointer_move(const Vec2& position, int pointer = 0);
  void pointer_up(const Vec2& position, int pointer = 0);
  // Wheel notches at a position (positive: away from the user).
  void scroll(const Vec2& position, float notches);
  [[nodiscard]] PointerState pointer(int pointer = 0) const;

  // The selected element (focus); null when none or when it is no longer active.
  [[nodiscard]] SceneObject* selected() const;
  void set_selected(SceneObject* object);
  // Moves the selection to the nearest pressable button that way (the first one when
  // nothing is selected); false when there is none.
  bool navigate(NavDirection direction);
  // Clicks the selected button; false when nothing pressable is selected.
  bool submit();

  // An immediate-mode button for debug and prop components: call it every frame from
  // on_frame while the button should show. `rect` is in screen pixels measured from
  // the top-left corner of the screen, y downwards. True on the frame a press that
  // went down inside the rect is released inside it.
  bool gui_button(const Rect& rect, std::string_view label);
  // The immediate buttons of this frame, for the renderer.
  [[nodiscard]] const std::vector<ImmediateButton>& immediate_buttons() const { return immediate_; }

  // Canvases register themselves when enabled.
  void add_canvas(Canvas& canvas);

  void begin_frame(Runtime& runtime) override;
  void end_frame(Runtime& runtime) override;
  void render(Runtime& runtime) override;
  void scene_changed(Runtime& runtime) override;

 private:
  struct Event {
    enum class Kind { Down, Move, Up, Scroll };
    Kind kind = Kind::Down;
    int pointer = 0;
    Vec2 position{0.0F};
    float notches = 0.0F;
  };
  // A pointer that is down, from the press on.
  struct Press {
    Vec2 down_at{0.0F};
    Vec2 last{0.0F};
    Ref<Button> button;
    Ref<ScrollContent> scroll;
    bool dragging = false;
    bool immediate = false;  // went down on an immediate-mode button
  };
  struct Tap {
    Vec2 down_at{0.0F};
    Vec2 up_at{0.0F};
    bool used = false;
  };

  // True when the layout may have changed (a click ran game code).
  bool handle(const Event& event);
  void press(const Event& event, PointerState& state);
  void move(const Event& event, PointerState& state);
  bool release(const Event& event, PointerState& state);
  void drag(Press& press, const Vec2& to);
  void set_hovered(Button* button);
  [[nodiscard]] ScrollContent* scroll_at(const Vec2& position) const;
  [[nodiscard]] bool over_immediate(const Vec2& position) const;
  void layout_node(SceneObject& object, const Rect& parent, const Rect& clip, float scale, ScrollContent* parent_scroll,
                   bool root);

  Vec2 screen_size_;
  std::vector<Ref<Canvas>> canvases_;
  bool rescan_ = true;
  bool relayout_before_render_ = false;
  std::vector<UiElement> elements_;
  std::vector<Event> queue_;
  std::map<int, PointerState> pointers_;
  std::map<int, Press> presses_;
  Ref<SceneObject> selected_;
  Ref<Button> selected_button_;
  Ref<Button> hovered_;
  std::vector<ImmediateButton> immediate_;
  std::vector<ImmediateButton> immediate_previous_;
  std::vector<Tap> taps_;
};

// gui_button on the current runtime's UI system; false without one.
bool gui_button(const Rect& rect, std::string_view label);

}  // namespace tr
