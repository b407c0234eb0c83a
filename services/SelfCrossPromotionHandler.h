#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Reflection.h"
#include "platform/render/Sprite.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "services/CrossPromoDescriptor.h"

namespace tr {

// The promotion card: the icon of one of the maker's other apps, picked at random
// from a catalogue fetched as a JSON descriptor from `configFileUrl`, and a play
// button that opens that app's store page. The descriptor and the icons are cached in
// the data folder, so the card works offline after one good download; the cache is
// replaced only by a strictly higher version. One descriptor download is started per
// run of the game, whatever the number of times the card starts.
//
// Everything the server sends is outside input: a descriptor that does not parse (in
// the cache too) is set aside, an empty list or an icon that is missing or does not
// decode leaves the card's own picture and an unwired button, icons are fetched only
// from http or https addresses, file names come from the index alone, the store
// identifier is URL-encoded, and cache files are replaced whole or not at all.
class SelfCrossPromotionHandler final : public ComponentOf<SelfCrossPromotionHandler> {
 public:
  static void describe(Describe<SelfCrossPromotionHandler>& d);

  static constexpr const char* KEY_VERSION = "Version";
  static constexpr const char* KEY_APPLIST = "AppsList";
  static constexpr const char* KEY_IOS = "-iOS";
  static constexpr const char* KEY_ANDROID = "-Android";
  // The largest descriptor and icon bodies taken from a server.
  static constexpr std::size_t kDescriptorMaxBytes = 256 * 1024;
  static constexpr std::size_t kIconMaxBytes = 2 * 1024 * 1024;
  // The most apps taken from one catalogue; a longer list is cut here (one log line),
  // so a hostile one cannot make the cache fetch and keep thousands of icons.
  static constexpr std::size_t kMaxApps = 32;

  SelfCrossPromotionHandler();

  bool logOn = true;
  std::string configFileUrl;
  Ref<Image> PromoImage;
  Ref<Button> PlayBtn;
  Ref<Button> OkBtn;
  Ref<SceneObject> PromoWindow;
  std::optional<CrossPromoDescriptor> _currentDesc;
  // Set once a descriptor download has been started in this run of the game.
  static bool _updatesChecked;
  std::int32_t randomNumberofApps = 0;
  std::string id;

  void on_start() override;

  [[nodiscard]] static AppItem parseItem(const nlohmann::json& node);
  // Error lines name what did not parse; nothing for text that is not a descriptor.
  [[nodiscard]] static std::optional<CrossPromoDescriptor> parseResponse(std::string_view text);
  void loadConfig();
  void checkForUpdates();
  Routine DownloadJsonDescriptor();
  Routine updateMoreAppsPage(std::string responseJson);
  Routine updateUI(bool forceReplace);
  // Its last value: true when the icon was saved.
  Routine downloadImage(std::int32_t index);
  // The play button's click: opens the store page of `app_id` (a copy kept in the
  // binding).
  [[nodiscard]] ButtonBinding getBtnAction(const std::string& app_id);
  // What the binding of getBtnAction calls.
  void OpenStorePage(std::string app_id);

 private:
  void info(const std::string& line) const;
  // Wires PlayBtn to open `app_id`, in place of the action an earlier pass wired.
  void wire_play_button(const std::string& app_id);
  // Where each app's icon is fetched from (its address read against the descriptor's),
  // worked out off the frame by updateUI for downloadImage.
  std::vector<std::string> icon_addresses_;
  // The shown icon (the image only references it).
  std::shared_ptr<Sprite> shown_sprite_;
  // Picks the app. Seeded from the runtime's generator when the card is made, so the
  // pick (whose moment depends on the network) never shifts the game's own draws.
  std::mt19937 pick_;
};

}  // namespace tr
