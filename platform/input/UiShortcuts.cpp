/*
 * Finds the button on screen that a shortcut key stands for, scanning the UI's draw list afresh on
 * each call and keeping nothing in between. Both searches put elements through the same visibility
 * test, so a button that is inactive, not pressable or clipped away is passed over. The handler
 * search runs from the front of the list and compares the whole handler name; the search for a
 * back button runs from the end, so the one drawn last wins. Nothing is pressed here: the caller
 * gets the button or null.
 */
#include "platform/input/UiShortcuts.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>

namespace tr {

namespace {

std::string lower(std::string_view text) {
  std::string out(text);
  // The character is taken as unsigned because std::tolower is undefined for negative values other
  // than EOF.
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

bool ends_with(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

// Shown: live, pressable and with some of its rectangle on screen.
bool shown(const UiElement& element, Button*& out) {
  SceneObject* object = element.object.get();
  if (object == nullptr || !object->active_in_hierarchy()) {
    return false;
  }
  Button* button = object->get_component<Button>();
  if (button == nullptr || !button->pressable || !button->active_and_enabled()) {
    return false;
  }
  // A button scrolled wholly out of its clip area doesn't count; one that is partly cut off still
  // does.
  if (element.rect.intersection(element.clip).empty()) {
    return false;
  }
  out = button;
  return true;
}

bool says_back(std::string_view name) {
  const std::string n = lower(name);
  static constexpr std::array<std::string_view, 3> kWords{"back", "close", "cancel"};
  return std::any_of(kWords.begin(), kWords.end(), [&](std::string_view w) { return n.find(w) != std::string::npos; });
}

}  // namespace

Button* shown_button_bound_to(const UiSystem& ui, std::string_view handler) {
  for (const UiElement& element : ui.draw_list()) {
    Button* button = nullptr;
    if (!shown(element, button)) {
      continue;
    }
    const bool bound = std::any_of(button->on_click.begin(), button->on_click.end(),
                                   [&](const ButtonBinding& b) { return b.handler == handler; });
    if (bound) {
      return button;
    }
  }
  return nullptr;
}

bool is_back_button(const Button& button) {
  if (says_back(button.object().name())) {
    return true;
  }
  for (const ButtonBinding& binding : button.on_click) {
    const std::string_view full = binding.handler;
    const std::size_t dot = full.rfind('.');
    // Only the part after the last dot is judged, so a type's name can't make a button lead back:
    // "BackMenu.Open" is tested as "open".
    const std::string method = lower(dot == std::string_view::npos ? full : full.substr(dot + 1));
    // "exit" and "no" count only as endings; searched for anywhere, "no" would also match
    // "notify".
    if (says_back(method) || ends_with(method, "exit") || ends_with(method, "no")) {
      return true;
    }
  }
  return false;
}

Button* escape_button(const UiSystem& ui) {
  // The resume button shows only on the pause screen (the pause button may stay
  // up behind it), so it goes first.
  if (Button* resume = shown_button_bound_to(ui, kResumeHandler)) {
    return resume;
  }
  if (Button* pause = shown_button_bound_to(ui, kPauseHandler)) {
    return pause;
  }
  const auto& list = ui.draw_list();
  for (auto it = list.rbegin(); it != list.rend(); ++it) {
    Button* button = nullptr;
    if (shown(*it, button) && is_back_button(*button)) {
      return button;
    }
  }
  return nullptr;
}

}  // namespace tr
