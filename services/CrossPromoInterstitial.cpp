/*
 * Builds the cross-promotion window from the catalogue and icons already on disk; it downloads
 * nothing itself. ShowAsInterstitial reads and parses the catalogue, picks the apps to offer, then
 * creates the whole window among the survivors as a child of this component's object. The buttons
 * come back through the handlers registered in describe: OpenApp leads to the store page and
 * leaves the window open, Close destroys it. window_ is the state they share, and it decides
 * whether a further show call builds anything.
 */
#include "services/CrossPromoInterstitial.h"

#include <optional>
#include <vector>

#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/core/TextFile.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RawImage.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiRect.h"
#include "services/SelfCrossPromoUtils.h"
#include "services/SelfCrossPromotionHandler.h"

namespace tr {

Instance<CrossPromoInterstitial> CrossPromoInterstitial::instance;

namespace {

constexpr const char* kTitle = "More Games";

// A UI element under `parent`, centred on its anchor at `position` (canvas units, y up).
SceneObject& element(SceneObject& parent, const std::string& name, Vec2 anchor, Vec2 position, Vec2 size) {
  SceneObject& o = Runtime::current().survivors().create_object(name);
  o.set_parent(&parent);
  auto& rect = o.add_component<UiRect>();
  rect.anchor_min = anchor;
  rect.anchor_max = anchor;
  rect.set_size_delta(size);
  rect.set_anchored_position(position);
  return o;
}

SceneObject& filling(SceneObject& parent, const std::string& name) {
  SceneObject& o = Runtime::current().survivors().create_object(name);
  o.set_parent(&parent);
  o.add_component<UiRect>().stretch();
  return o;
}

void label(SceneObject& o, const std::string& text, int size) {
  auto& t = filling(o, "Label").add_component<Text>();
  t.text = text;
  t.font_size = size;
}

// Binds a click to a handler by its text name. The names used below join the component's name and
// the handler's name as describe registers them, so renaming either there means changing these
// strings too.
void button(SceneObject& o, SceneObject& target, const char* handler, HandlerArg arg, const Color& color,
            const std::string& text) {
  o.add_component<Image>().color = color;
  o.add_component<Button>().on_click.push_back(ButtonBinding{&target, handler, std::move(arg)});
  label(o, text, 26);
}

}  // namespace

void CrossPromoInterstitial::describe(Describe<CrossPromoInterstitial>& d) {
  d.name("CrossPromoInterstitial");
  d.handler("ShowAsInterstitial", &CrossPromoInterstitial::ShowAsInterstitial);
  d.handler("OpenApp", &CrossPromoInterstitial::OpenApp);
  d.handler("Close", &CrossPromoInterstitial::Close);
}

void CrossPromoInterstitial::on_creation() { instance = this; }

void CrossPromoInterstitial::ShowAsInterstitial() {
  // A window that is still up is kept as it is, so repeated calls do not stack a second one on
  // top.
  if (window_) {
    return;
  }
  // Stays empty when the file is missing, cannot be read or yields no catalogue; all of these end
  // in the same quiet return below.
  std::optional<CrossPromoDescriptor> catalogue;
  if (SelfCrossPromoUtils::ConfigFileExists()) {
    if (const auto text = read_text_file(SelfCrossPromoUtils::GetSettingsFilePath())) {
      catalogue = SelfCrossPromotionHandler::parseResponse(*text);
    }
  }
  const std::string& own_id = Runtime::current().build_settings().application_id;
  struct Offer {
    // The position in the full catalogue, not among the offers, because icon files are numbered by
    // it. With this game at position 0, the first slot shows app 1 and loads SelfCrossPromo_1.png.
    int index;
    // Points into `catalogue`, which must stay alive and unchanged until the slots are built.
    const AppItem* app;
  };
  std::vector<Offer> offers;
  if (catalogue) {
    // The limit counts offers, not entries looked at, so the running game takes up no place: with
    // six apps and this game at position 2, the offers are 0, 1, 3 and 4.
    for (std::size_t i = 0; i < catalogue->Items.size() && offers.size() < static_cast<std::size_t>(kMaxApps); ++i) {
      if (catalogue->Items[i].Id != own_id) {
        offers.push_back(Offer{static_cast<int>(i), &catalogue->Items[i]});
      }
    }
  }
  // Returning here also keeps `offers.size() - 1` below from wrapping round, since the size is
  // unsigned.
  if (offers.empty()) {
    log_info("CrossPromo: no other app in the catalogue; nothing to show");
    return;
  }
  SceneObject& window = Runtime::current().survivors().create_object("CrossPromoWindow");
  window.set_parent(&object());
  window.add_component<Canvas>().sort_order = 50;
  SceneObject& backdrop = filling(window, "Backdrop");
  backdrop.add_component<Image>().color = Color{0.02F, 0.05F, 0.04F, 0.94F};
  label(element(backdrop, "Title", {0.5F, 1.0F}, {0.0F, -80.0F}, {900.0F, 90.0F}), kTitle, 56);
  const float spacing = 280.0F;
  // Centres the row on the backdrop: three offers stand at -280, 0 and 280, four at -420, -140,
  // 140 and 420.
  const float first = -spacing * static_cast<float>(offers.size() - 1) * 0.5F;
  for (std::size_t n = 0; n < offers.size(); ++n) {
    const Offer& offer = offers[n];
    const float x = first + spacing * static_cast<float>(n);
    SceneObject& slot = element(backdrop, "App" + std::to_string(n), {0.5F, 0.5F}, {x, 10.0F}, {240.0F, 360.0F});
    slot.add_component<Image>().color = Color{0.12F, 0.2F, 0.16F, 1.0F};
    SceneObject& icon = element(slot, "Icon", {0.5F, 1.0F}, {0.0F, -110.0F}, {180.0F, 180.0F});
    auto& picture = icon.add_component<RawImage>();
    if (auto texture = SelfCrossPromoUtils::LoadPNG(SelfCrossPromoUtils::GetImagePath(offer.index))) {
      picture.set_texture(std::move(texture));
    } else {
      // An app whose icon is absent or unreadable is still offered, with a plain coloured square
      // in its place.
      picture.color = Color{0.3F, 0.35F, 0.32F, 1.0F};
    }
    label(element(slot, "AppTitle", {0.5F, 0.0F}, {0.0F, 110.0F}, {230.0F, 50.0F}), offer.app->AppTitle, 24);
    button(element(slot, "Open", {0.5F, 0.0F}, {0.0F, 45.0F}, {180.0F, 56.0F}), object(),
           "CrossPromoInterstitial.OpenApp", HandlerArg(offer.app->Id), Color{0.16F, 0.55F, 0.25F, 1.0F}, "Get it");
  }
  button(element(backdrop, "CloseButton", {1.0F, 1.0F}, {-90.0F, -60.0F}, {140.0F, 56.0F}), object(),
         "CrossPromoInterstitial.Close", HandlerArg{}, Color{0.25F, 0.25F, 0.25F, 1.0F}, "Close");
  window_ = &window;
  log_info("CrossPromo: interstitial shown with " + std::to_string(offers.size()) + " app(s)");
}

void CrossPromoInterstitial::OpenApp(std::string app_id) {
  Runtime& runtime = Runtime::current();
  runtime.host().open_address(runtime.build_settings().app_details_address(app_id));
}

void CrossPromoInterstitial::Close() {
  // The reference may be empty, for instance when no window was shown, and then there is nothing
  // to destroy. Clearing it afterwards lets the next show call build a new window from the
  // catalogue as it is by then.
  if (SceneObject* window = window_.get()) {
    Runtime::current().destroy(*window);
  }
  window_ = nullptr;
}

}  // namespace tr
