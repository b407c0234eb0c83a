/*
 * Flattens the canvas trees into a list of screen rectangles and uses that list for hit tests,
 * scrolling and moving the selection. Pointer calls only queue events; begin_frame() lays out
 * first and then handles them in order, and lays out again after a click that reports true. The
 * list is in draw order, so hit tests walk it backwards to meet the topmost element first. A
 * pointer that is down has an entry in presses_ from its press to its release, whose refs are
 * checked for null before use. Immediate-mode presses are tested against the buttons declared in
 * the previous frame.
 */
#include "platform/ui/UiSystem.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/core/ErrorReport.h"
#include "platform/core/Log.h"
#include "platform/ui/Image.h"
#include "platform/ui/RawImage.h"
#include "platform/ui/UiRect.h"

namespace tr {

namespace {

// Path of sibling indices from the runtime's roots: sorts objects in scene order.
std::vector<std::size_t> scene_order_key(const SceneObject& object, const std::vector<SceneObject*>& roots) {
  // Indices are gathered from the object upwards and then reversed, so the second child of the
  // first root gets {0, 1}. Vectors compare element by element, which puts a parent before its
  // children.
  std::vector<std::size_t> key;
  const SceneObject* node = &object;
  while (node->parent() != nullptr) {
    const auto& siblings = node->parent()->children();
    const auto it = std::find_if(siblings.begin(), siblings.end(), [&](const auto& s) { return s.get() == node; });
    key.push_back(static_cast<std::size_t>(it - siblings.begin()));
    node = node->parent();
  }
  // A root that is not in the list gets the index roots.size() and so sorts after the listed ones.
  const auto it = std::find(roots.begin(), roots.end(), node);
  key.push_back(static_cast<std::size_t>(it - roots.begin()));
  std::reverse(key.begin(), key.end());
  return key;
}

bool has_enabled_canvas_above(const SceneObject& object) {
  for (const SceneObject* p = object.parent(); p != nullptr; p = p->parent()) {
    if (const Canvas* c = p->get_component<Canvas>(); c != nullptr && c->enabled()) {
      return true;
    }
  }
  return false;
}

Button* live_button(const SceneObject& object) {
  Button* b = object.get_component<Button>();
  return b != nullptr && b->active_and_enabled() ? b : nullptr;
}

// The nearest enabled button on this object or above it, which a press on a graphic
// inside it goes to.
Button* enclosing_button(const SceneObject& object) {
  for (const SceneObject* node = &object; node != nullptr; node = node->parent()) {
    if (Button* b = live_button(*node)) {
      return b;
    }
  }
  return nullptr;
}

bool takes_presses(const SceneObject& object) {
  const auto* image = object.get_component<Image>();
  if (image != nullptr && image->raycast_target && image->active_and_enabled()) {
    return true;
  }
  const auto* raw = object.get_component<RawImage>();
  return raw != nullptr && raw->raycast_target && raw->active_and_enabled();
}

// Falls back to 1 so that drag() can divide by the result.
float scale_of(const SceneObject& object) {
  const UiRect* r = object.get_component<UiRect>();
  return r != nullptr && r->scale() > 0.0F ? r->scale() : 1.0F;
}

Vec2 direction_of(NavDirection d) {
  switch (d) {
    case NavDirection::Left:
      return {-1.0F, 0.0F};
    case NavDirection::Right:
      return {1.0F, 0.0F};
    case NavDirection::Up:
      return {0.0F, 1.0F};
    case NavDirection::Down:
      return {0.0F, -1.0F};
  }
  return {0.0F, 0.0F};
}

}  // namespace

void UiSystem::set_screen_size(const Vec2& size) {
  // Written as a negation so that NaN, which fails both comparisons, is rejected too.
  if (!(size.x > 0.0F && size.y > 0.0F)) {
    report_error_once("ui", "screen size ", size.x, " x ", size.y, " ignored; keeping ", screen_size_.x, " x ",
                      screen_size_.y);
    return;
  }
  screen_size_ = size;
}

// ---------------------------------------------------------------------------------
// Layout.

void UiSystem::add_canvas(Canvas& canvas) {
  // The rescan in layout() can offer a canvas that has already registered; a second entry would
  // list its whole tree twice.
  const bool known =
      std::any_of(canvases_.begin(), canvases_.end(), [&](const Ref<Canvas>& c) { return c.get() == &canvas; });
  if (!known) {
    canvases_.emplace_back(&canvas);
  }
}

void UiSystem::layout(Runtime& runtime) {
  const std::vector<SceneObject*> roots = runtime.all_roots();
  if (rescan_) {
    // Canvases enabled before this system existed never registered.
    for (SceneObject* root : roots) {
      for (Canvas* c : root->get_components_in_children<Canvas>(false)) {
        add_canvas(*c);
      }
    }
    rescan_ = false;
  }
  // Drops refs that have gone null, because the loop below uses each canvas without a check.
  std::erase_if(canvases_, [](const Ref<Canvas>& c) { return c.get() == nullptr; });

  struct Entry {
    Canvas* canvas;
    std::vector<std::size_t> key;
  };
  std::vector<Entry> order;
  for (const auto& ref : canvases_) {
    Canvas* c = ref.get();
    // A canvas below another enabled canvas starts no tree of its own; it is laid out as an
    // ordinary element of the outer one, at the outer scale.
    if (c->active_and_enabled() && !has_enabled_canvas_above(c->object())) {
      order.push_back({c, scene_order_key(c->object(), roots)});
    }
  }
  // A lower sort_order comes first and so lies beneath; equal values fall back to the place in the
  // scene.
  std::stable_sort(order.begin(), order.end(), [](const Entry& a, const Entry& b) {
    if (a.canvas->sort_order != b.canvas->sort_order) {
      return a.canvas->sort_order < b.canvas->sort_order;
    }
    return a.key < b.key;
  });

  // The list is rebuilt from nothing, so pointers to its elements do not outlive a layout.
  elements_.clear();
  const Rect screen{0.0F, 0.0F, screen_size_.x, screen_size_.y};
  for (const Entry& e : order) {
    const float scale = e.canvas->scale_for(screen_size_);
    e.canvas->scale_ = scale;
    layout_node(e.canvas->object(), screen, screen, scale, nullptr, true);
  }
}

// Places one object and then its active children, depth first, so a parent is listed before what
// draws on top of it. `parent_scroll` is the enabled viewport on the direct parent, or null.
void UiSystem::layout_node(SceneObject& object, const Rect& parent, const Rect& clip, float scale,
                           ScrollContent* parent_scroll, bool root) {
  // An object without a UiRect takes its parent's rectangle and hands it on to its children.
  Rect rect = parent;
  if (UiRect* r = object.get_component<UiRect>()) {
    // The canvas object itself fills the screen, whatever its anchors say.
    if (!root) {
      rect = r->resolve(parent, scale);
      if (parent_scroll != nullptr && parent_scroll->content.get() == r) {
        // The limits need the unmoved rectangle, so they are updated before the offset is added.
        // The offset is in canvas units: 30 at scale 2 moves the content 60 pixels.
        parent_scroll->update_limits(parent, rect, scale);
        rect = rect.translated(parent_scroll->offset() * scale);
      }
    }
    r->rect_ = rect;
    r->scale_ = scale;
  }
  elements_.push_back(UiElement{&object, rect, clip, scale});

  ScrollContent* scroll = object.get_component<ScrollContent>();
  // A disabled viewport neither clips nor moves its children.
  if (scroll != nullptr && !scroll->active_and_enabled()) {
    scroll = nullptr;
  }
  // Only what lies below the viewport is narrowed; its own element keeps the clip it was given.
  const Rect child_clip = scroll != nullptr ? clip.intersection(rect) : clip;
  for (const auto& child : object.children()) {
    if (child->active_in_hierarchy()) {
      layout_node(*child, rect, child_clip, scale, scroll, false);
    }
  }
}

// ---------------------------------------------------------------------------------
// Hit testing.

Button* UiSystem::hit_test(const Vec2& position) const {
  for (auto it = elements_.rbegin(); it != elements_.rend(); ++it) {
    const SceneObject* object = it->object.get();
    // Objects may have gone or been switched off since the layout, so both are checked again here.
    if (object == nullptr || !object->active_in_hierarchy() || !it->rect.contains(position) ||
        !it->clip.contains(position)) {
      continue;
    }
    Button* own = live_button(*object);
    // Anything that is neither a button nor a raycast target, such as a plain label, is looked
    // through.
    if (own == nullptr && !takes_presses(*object)) {
      continue;
    }
    Button* button = own != nullptr ? own : enclosing_button(*object);
    if (button == nullptr) {
      return nullptr;  // a graphic over whatever lies beneath
    }
    if (button->pressable) {
      return button;
    }
    // A button that is not pressable lets the press through.
  }
  return nullptr;
}

// The innermost viewport under the point wins, since children follow their parents in the list.
// Buttons and images on top do not block it, which lets a press on a button in a list become a
// drag of that list.
ScrollContent* UiSystem::scroll_at(const Vec2& position) const {
  for (auto it = elements_.rbegin(); it != elements_.rend(); ++it) {
    const SceneObject* object = it->object.get();
    if (object == nullptr || !it->rect.contains(position) || !it->clip.contains(position)) {
      continue;
    }
    if (auto* scroll = object->get_component<ScrollContent>(); scroll != nullptr && scroll->active_and_enabled()) {
      return scroll;
    }
  }
  return nullptr;
}

bool UiSystem::over_immediate(const Vec2& position) const {
  // begin_frame() has already emptied this frame's list, so the buttons last drawn are the ones to
  // test.
  return std::any_of(immediate_previous_.begin(), immediate_previous_.end(),
                     [&](const ImmediateButton& b) { return b.rect.contains(position); });
}

// ---------------------------------------------------------------------------------
// Pointer input.

void UiSystem::pointer_down(const Vec2& position, int pointer) {
  queue_.push_back({Event::Kind::Down, pointer, position, 0.0F});
}
void UiSystem::pointer_move(const Vec2& position, int pointer) {
  queue_.push_back({Event::Kind::Move, pointer, position, 0.0F});
}
void UiSystem::pointer_up(const Vec2& position, int pointer) {
  queue_.push_back({Event::Kind::Up, pointer, position, 0.0F});
}
void UiSystem::scroll(const Vec2& position, float notches) {
  queue_.push_back({Event::Kind::Scroll, 0, position, notches});
}

PointerState UiSystem::pointer(int pointer) const {
  // Looked up with find() so that asking about an unknown pointer adds no entry; it gets a default
  // state.
  auto it = pointers_.find(pointer);
  return it != pointers_.end() ? it->second : PointerState{};
}

bool UiSystem::handle(const Event& event) {
  if (event.kind == Event::Kind::Scroll) {
    // Handled before the pointer map is touched, so the wheel creates no pointer entry. The moved
    // content shows from the next layout on.
    if (ScrollContent* s = scroll_at(event.position)) {
      s->scroll_wheel(event.notches);
    }
    return false;
  }
  PointerState& state = pointers_[event.pointer];
  state.position = event.position;
  switch (event.kind) {
    case Event::Kind::Down:
      press(event, state);
      return false;
    case Event::Kind::Move:
      move(event, state);
      return false;
    case Event::Kind::Up:
      return release(event, state);
    case Event::Kind::Scroll:
      break;
  }
  return false;
}

void UiSystem::press(const Event& event, PointerState& state) {
  if (auto old = presses_.find(event.pointer); old != presses_.end()) {
    // A second down without an up: the front-end lost the release; start over.
    if (Button* b = old->second.button.get()) {
      b->look_.pressed = false;
    }
    presses_.erase(old);
  }
  // went_down lasts until the next begin_frame(), so a press and release queued together leave
  // both flags set for the frame.
  state.held = true;
  state.went_down = true;
  Press p;
  p.down_at = event.position;
  p.last = event.position;
  // Immediate buttons lie over the canvases: such a press reaches no canvas button and leaves the
  // selection alone.
  if (over_immediate(event.position)) {
    p.immediate = true;
    presses_[event.pointer] = p;
    return;
  }
  Button* button = hit_test(event.position);
  if (button != nullptr) {
    button->look_.pressed = true;
    p.button = button;
    set_selected(&button->object());
  } else {
    set_selected(nullptr);
  }
  // Recorded even when no button was hit, so a list can also be dragged by its gaps.
  p.scroll = scroll_at(event.position);
  presses_[event.pointer] = p;
}

void UiSystem::move(const Event& event, PointerState& state) {
  auto it = presses_.find(event.pointer);
  // A pointer without a press only hovers, even if its held flag is still set, as happens after
  // scene_changed() has dropped the press. Only pointer 0 drives the hover look.
  if (it == presses_.end() || !state.held) {
    if (event.pointer == 0) {
      set_hovered(hit_test(event.position));
    }
    return;
  }
  drag(it->second, event.position);
}

void UiSystem::drag(Press& p, const Vec2& to) {
  if (p.immediate) {
    p.last = to;
    return;
  }
  ScrollContent* scroll = p.scroll.get();
  // Measured in a straight line from where the pointer went down: (6, 8) is exactly 10 pixels and
  // still a press, (8, 8) is about 11.3 and starts a drag. Without a viewport under the press
  // there is no drag.
  if (!p.dragging && scroll != nullptr && glm::length(to - p.down_at) > kDragThreshold) {
    // The press turns into a drag of the list; the button under it is let go. The
    // content catches up with the finger from where it went down.
    p.dragging = true;
    p.last = p.down_at;
    if (Button* b = p.button.get()) {
      b->look_.pressed = false;
    }
    p.button = nullptr;
  }
  if (p.dragging && scroll != nullptr) {
    // Pixels become canvas units here: 50 pixels at scale 2 scroll by 25.
    scroll->scroll_by((to - p.last) / scale_of(scroll->object()));
  } else if (Button* b = p.button.get()) {
    // Sliding off the button lifts its pressed look and sliding back restores it; the press itself
    // goes on.
    b->look_.pressed = hit_test(to) == b;
  }
  p.last = to;
}

bool UiSystem::release(const Event& event, PointerState& state) {
  auto it = presses_.find(event.pointer);
  state.held = false;
  state.went_up = true;
  if (it == presses_.end()) {
    return false;
  }
  // The release may lie beyond the last move, so it counts as a final drag step and can still turn
  // the press into a drag, which cancels the click.
  drag(it->second, event.position);
  // Copied and erased before click() runs game code, which could change the scene and so clear
  // presses_.
  const Press p = it->second;
  presses_.erase(it);
  if (p.immediate) {
    // Kept for gui_button() to claim later in the frame; it checks both ends against its
    // rectangle.
    taps_.push_back({p.down_at, event.position, false});
    return false;
  }
  Button* button = p.button.get();
  if (button == nullptr) {
    return false;
  }
  button->look_.pressed = false;
  // A fresh hit test, not just a look at the button's rectangle, also turns down a release where
  // something now covers the button or it is no longer pressable.
  if (p.dragging || hit_test(event.position) != button) {
    return false;
  }
  return button->click();
}

void UiSystem::set_hovered(Button* button) {
  if (Button* old = hovered_.get(); old != nullptr && old != button) {
    old->look_.hovered = false;
  }
  hovered_ = button;
  if (button != nullptr) {
    button->look_.hovered = true;
  }
}

// ---------------------------------------------------------------------------------
// Selection.

SceneObject* UiSystem::selected() const {
  SceneObject* object = selected_.get();
  // An inactive object is only hidden from callers; selected_ keeps it, so the selection returns
  // if the object becomes active again.
  return object != nullptr && object->active_in_hierarchy() ? object : nullptr;
}

void UiSystem::set_selected(SceneObject* object) {
  // The old look is cleared before the new one is set, so selecting the same object again leaves
  // it marked.
  if (Button* old = selected_button_.get()) {
    old->look_.selected = false;
  }
  selected_ = object;
  selected_button_ = object != nullptr ? object->get_component<Button>() : nullptr;
  if (Button* now = selected_button_.get()) {
    now->look_.selected = true;
  }
}

bool UiSystem::navigate(NavDirection direction) {
  const SceneObject* current = selected();
  const UiElement* from = nullptr;
  std::vector<const UiElement*> candidates;
  for (const UiElement& e : elements_) {
    SceneObject* object = e.object.get();
    if (object == nullptr) {
      continue;
    }
    // The current element is the starting point and not a candidate. It need not be a button.
    if (object == current) {
      from = &e;
      continue;
    }
    if (Button* b = live_button(*object); b != nullptr && b->pressable) {
      candidates.push_back(&e);
    }
  }
  if (candidates.empty()) {
    return false;
  }
  // Also reached when the selected object is not in the last layout; the first candidate in draw
  // order is taken then.
  if (from == nullptr) {
    set_selected(candidates.front()->object.get());
    return true;
  }
  const Vec2 d = direction_of(direction);
  const UiElement* best = nullptr;
  float best_score = std::numeric_limits<float>::max();
  for (const UiElement* c : candidates) {
    const Vec2 v = c->rect.center() - from->rect.center();
    const float along = glm::dot(v, d);
    // Buttons behind or exactly level with the start are out.
    if (along <= 0.0F) {
      continue;
    }
    // Straight ahead wins over nearer but off to the side.
    const float across = std::abs(v.x * d.y - v.y * d.x);
    // Going right, a button at (100, 0) from the start scores 100, while one at (50, 40) scores 50
    // + 2 * 40 = 130 and loses. On a tie the earlier one in draw order stays.
    const float score = along + 2.0F * across;
    if (score < best_score) {
      best_score = score;
      best = c;
    }
  }
  if (best == nullptr) {
    return false;
  }
  set_selected(best->object.get());
  return true;
}

bool UiSystem::submit() {
  SceneObject* object = selected();
  // Checked again at this point, since the button may have been disabled after it was selected.
  Button* button = object != nullptr ? live_button(*object) : nullptr;
  return button != nullptr && button->click();
}

// ---------------------------------------------------------------------------------
// Immediate mode.

bool UiSystem::gui_button(const Rect& rect, std::string_view label) {
  // Flips y to the bottom-left origin: on a screen 720 high, y 10 with height 30 becomes 680.
  const Rect r{rect.x, screen_size_.y - rect.y - rect.height, rect.width, rect.height};
  ImmediateButton shown{r, std::string(label), false};
  for (const auto& [id, p] : presses_) {
    const auto state = pointers_.find(id);
    // Drawn pressed only while a pointer that went down inside is still inside.
    if (p.immediate && r.contains(p.down_at) && state != pointers_.end() && r.contains(state->second.position)) {
      shown.pressed = true;
    }
  }
  // Listed whether or not it was tapped, since the next frame tests its presses against this list.
  immediate_.push_back(std::move(shown));
  for (Tap& tap : taps_) {
    if (!tap.used && r.contains(tap.down_at) && r.contains(tap.up_at)) {
      // Marking the tap gives it to the first button that claims it, so overlapping buttons do not
      // both fire.
      tap.used = true;
      return true;
    }
  }
  return false;
}

bool gui_button(const Rect& rect, std::string_view label) {
  if (!Runtime::has_current()) {
    return false;
  }
  UiSystem* ui = Runtime::current().system<UiSystem>();
  return ui != nullptr && ui->gui_button(rect, label);
}

// ---------------------------------------------------------------------------------
// Frame hooks.

void UiSystem::begin_frame(Runtime& runtime) {
  for (auto& [id, state] : pointers_) {
    state.went_down = false;
    state.went_up = false;
  }
  taps_.clear();
  immediate_previous_ = std::move(immediate_);
  // A moved-from vector has no specified content, so it is emptied explicitly.
  immediate_.clear();
  if (queue_.empty()) {
    return;
  }
  layout(runtime);
  // Taken out of the queue first, so input queued by a click handler waits for the next frame and
  // does not disturb this loop.
  const std::vector<Event> events = std::move(queue_);
  queue_.clear();
  for (const Event& e : events) {
    if (handle(e)) {
      layout(runtime);  // the click may have opened or closed panels
    }
  }
}

void UiSystem::end_frame(Runtime& runtime) { layout(runtime); }

void UiSystem::render(Runtime& runtime) {
  // end_frame() has laid out the usual frame; this runs once after a scene change, so the new
  // scene is not drawn from the old list.
  if (relayout_before_render_) {
    relayout_before_render_ = false;
    layout(runtime);
  }
}

void UiSystem::scene_changed(Runtime& /*runtime*/) {
  // Only flags are set here: the next layout() searches the roots for canvases, and the next
  // render() lays out before drawing.
  rescan_ = true;
  relayout_before_render_ = true;
  // Presses began on the old scene's buttons; a release now clicks nothing.
  presses_.clear();
}

}  // namespace tr
