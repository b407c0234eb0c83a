#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "platform/ads/HouseAds.h"
#include "platform/core/Log.h"
#include "platform/core/SceneBuilder.h"
#include "services/AdsManager.h"
#include "shell/LoadingManager.h"
#include "shell/MainMenuHandler.h"
#include "tests/support/NamedCases.h"
#include "tests/support/TestRuntime.h"

namespace tr::test {
namespace {

// The panels in the order of MainMenuHandler's fields.
enum Panel : std::size_t { About, Rate, Settings, Buttons, Quit, kPanels };
using PanelStates = std::array<bool, kPanels>;
constexpr const char* kPanelNames[kPanels] = {"AboutUsPanel", "RateUsPanel", "SettingsPanel", "BGPanel",
                                              "ExitConfirmation"};

// The main menu as its scene file lays it out: the button panel shown, every other
// panel hidden, a loading manager and the handler.
void build_menu(Scene& scene) {
  SceneObject& canvas = scene.create_object("MenuCanvas");
  for (const char* name : kPanelNames) {
    canvas.add_child(name).set_active(std::string_view(name) == "BGPanel");
  }
  SceneObject& loading_panel = scene.create_object("LoadingPanel");
  loading_panel.set_active(false);
  scene.create_object("Loader").add_component<LoadingManager>().LoadingPanel = &loading_panel;
  auto& menu = scene.create_object("Menu").add_component<MainMenuHandler>();
  menu.AboutUsPanel = canvas.find_child("AboutUsPanel");
  menu.RateUsPanel = canvas.find_child("RateUsPanel");
  menu.SettingsPanel = canvas.find_child("SettingsPanel");
  menu.BGPanel = canvas.find_child("BGPanel");
  menu.ExitConfirmation = canvas.find_child("ExitConfirmation");
}

class MainMenuTest : public ::testing::Test, public TestRuntime {
 protected:
  MainMenuTest() {
    runtime.register_scene("MainMenu", SceneRecipe{{}, [](SceneBuild& b) { build_menu(b.scene()); }});
    for (const char* name : {"Gameplay", "Garage"}) {
      runtime.register_scene(name, SceneRecipe{{}, [](SceneBuild& b) { b.scene().create_object("Root"); }});
    }
  }

  // Loads the menu afresh and lets it start.
  void open_menu() {
    ASSERT_TRUE(runtime.load_scene_now("MainMenu"));
    frames(1);
  }
  [[nodiscard]] MainMenuHandler& menu() const {
    return *runtime.active_scene()->find("Menu")->get_component<MainMenuHandler>();
  }
  [[nodiscard]] PanelStates panels() const {
    PanelStates states{};
    for (std::size_t i = 0; i < kPanels; ++i) {
      states[i] = runtime.active_scene()->find(std::string("MenuCanvas/") + kPanelNames[i])->active_self();
    }
    return states;
  }
  // Runs a handler the way a button binding does, by its reflected name.
  void press(const std::string& handler) {
    const HandlerInfo* info = menu().type().handler(handler);
    ASSERT_NE(info, nullptr) << handler;
    info->invoke(menu(), HandlerArg{});
  }
  [[nodiscard]] std::string scene() const { return runtime.active_scene()->name(); }
};

// The stored rating state and whether the menu offers the rate-us panel.
struct RatingState {
  const char* name;
  std::int32_t rating_complete;
  std::int32_t rate_us;
  bool offered;
};
TR_PRINT_CASE_BY_NAME(RatingState)

const RatingState kRatingStates[] = {
    {"fresh installation", 0, 0, false},
    {"after one visit to gameplay", 0, 1, true},
    {"RateUs above 1", 0, 4, true},
    {"negative RateUs", 0, -1, false},
    {"rated, never played", 1, 0, false},
    {"rated after playing", 1, 1, false},
    {"RatingComplete other than 1", 2, 1, true},
    {"negative RatingComplete", -1, 1, true},
};

class MainMenuRateUsTest : public MainMenuTest, public ::testing::WithParamInterface<RatingState> {};

TEST_P(MainMenuRateUsTest, rateUsPanelIsOfferedOnlyAfterGameplayAndUntilRated) {
  const RatingState& c = GetParam();
  store.set_int("RatingComplete", c.rating_complete);
  store.set_int("RateUs", c.rate_us);
  open_menu();
  EXPECT_EQ(panels()[Rate], c.offered);
  EXPECT_TRUE(panels()[Buttons]);
}

INSTANTIATE_TEST_SUITE_P(Ratings, MainMenuRateUsTest, ::testing::ValuesIn(kRatingStates), CaseNamer{});

TEST_F(MainMenuTest, aRateUsPanelShownByTheSceneStaysWhenNotOffered) {
  runtime.register_scene("MenuWithPanelUp", SceneRecipe{{}, [](SceneBuild& b) {
                                                          build_menu(b.scene());
                                                          b.scene().find("MenuCanvas/RateUsPanel")->set_active(true);
                                                        }});
  store.set_int("RatingComplete", 1);
  ASSERT_TRUE(runtime.load_scene_now("MenuWithPanelUp"));
  frames(1);
  EXPECT_TRUE(panels()[Rate]);
}

// Handlers pressed in turn on a fresh menu and the panels shown after.
struct PanelPresses {
  const char* name;
  std::vector<std::string> handlers;
  PanelStates after;
};
TR_PRINT_CASE_BY_NAME(PanelPresses)

constexpr PanelStates kButtonsOnly = {false, false, false, true, false};
const PanelPresses kPanelPresses[] = {
    {"settings", {"Settings"}, {false, false, true, false, false}},
    {"settings closed", {"Settings", "SettingsExit"}, kButtonsOnly},
    {"about", {"AboutUs"}, {true, false, false, false, false}},
    {"about closed", {"AboutUs", "AboutUsExit"}, kButtonsOnly},
    {"quit asked", {"Exit"}, {false, false, false, false, true}},
    {"quit declined", {"Exit", "ExitNO"}, kButtonsOnly},
    {"about after settings closed", {"Settings", "SettingsExit", "AboutUs"}, {true, false, false, false, false}},
};

class MainMenuPanelTest : public MainMenuTest, public ::testing::WithParamInterface<PanelPresses> {};

TEST_P(MainMenuPanelTest, subPanelsTakeTheButtonPanelsPlaceAndGiveItBack) {
  const PanelPresses& c = GetParam();
  open_menu();
  for (const auto& h : c.handlers) {
    press(h);
  }
  EXPECT_EQ(panels(), c.after);
  EXPECT_FALSE(runtime.host().quit_requested());
}

INSTANTIATE_TEST_SUITE_P(Presses, MainMenuPanelTest, ::testing::ValuesIn(kPanelPresses), CaseNamer{});

TEST_F(MainMenuTest, quitConfirmedQuitsTheGame) {
  open_menu();
  press("Exit");
  press("ExitYes");
  EXPECT_TRUE(runtime.host().quit_requested());
}

TEST_F(MainMenuTest, storeSharePrivacyAndRateUseTheBuildsValuesOfTheMoment) {
  open_menu();
  // Changed after the menu started: the addresses are read when the button is pressed.
  BuildSettings& build = runtime.build_settings();
  build.store_address = "https://store.test";
  build.developer_name = "Dumpster Works";
  build.privacy_policy_address = "https://privacy.test/policy";
  build.application_id = "com.test.route";
  const std::string details = "https://store.test/store/apps/details?id=com.test.route";
  const struct {
    const char* handler;
    std::string opened;
    std::string shared;
  } cases[] = {
      {"MoreGames", "https://store.test/store/apps/developer?id=Dumpster%20Works", ""},
      {"PrivacyPolicy", "https://privacy.test/policy", ""},
      {"Share", "https://privacy.test/policy", "Try This Game, It's Awesome.\n" + details},
      {"RateUs", details, "Try This Game, It's Awesome.\n" + details},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.handler);
    press(c.handler);
    EXPECT_EQ(runtime.host().last_opened(), c.opened);
    EXPECT_EQ(runtime.host().last_shared(), c.shared);
    EXPECT_EQ(scene(), "MainMenu");
  }
}

TEST_F(MainMenuTest, rateButtonEndsThePromptForGood) {
  store.set_int("RateUs", 1);
  open_menu();
  ASSERT_TRUE(panels()[Rate]);
  press("RateUs");
  EXPECT_FALSE(panels()[Rate]);
  EXPECT_EQ(store.get_int("RatingComplete"), 1);
  for (int visit = 0; visit < 2; ++visit) {
    store.set_int("RateUs", 1);  // as every gameplay visit writes it
    open_menu();
    EXPECT_FALSE(panels()[Rate]);
  }
}

// A button that leaves the menu and the scene it leaves for.
struct MenuExit {
  const char* name;
  const char* handler;
  const char* target;
};
TR_PRINT_CASE_BY_NAME(MenuExit)

class MainMenuExitTest : public MainMenuTest, public ::testing::WithParamInterface<MenuExit> {};

TEST_P(MainMenuExitTest, playAndGarageLeaveThroughTheLoadingPanel) {
  const MenuExit& c = GetParam();
  open_menu();
  press(c.handler);
  EXPECT_TRUE(runtime.active_scene()->find("LoadingPanel")->active_self());
  EXPECT_EQ(LoadingManager::instance->SceneName, c.target);
  seconds(4.9);
  EXPECT_EQ(scene(), "MainMenu");
  seconds(1.5);
  EXPECT_EQ(scene(), c.target);
}

INSTANTIATE_TEST_SUITE_P(Exits, MainMenuExitTest,
                         ::testing::Values(MenuExit{"play", "PlayButton", "Gameplay"},
                                           MenuExit{"garage", "Garage", "Garage"}),
                         CaseNamer{});

TEST_F(MainMenuTest, sceneChangeWithoutALoadingManagerIsLoggedAndGoesNowhere) {
  runtime.register_scene("BareMenu", SceneRecipe{{}, [](SceneBuild& b) {
                                                   b.scene().create_object("Menu").add_component<MainMenuHandler>();
                                                 }});
  ASSERT_TRUE(runtime.load_scene_now("BareMenu"));
  frames(1);
  press("PlayButton");
  press("Settings");  // panels missing from the scene: logged, nothing else
  seconds(7);
  EXPECT_EQ(scene(), "BareMenu");
  EXPECT_TRUE(Log::global().contains("MainMenuHandler: no loading manager in this scene; cannot open Gameplay"));
  EXPECT_TRUE(Log::global().contains("BGPanel is not set in the scene"));
}

// With the ads service running: the interstitial shows at once and the scene change
// does not wait for it to close; the free-reward button opens the rewarded video.
class MainMenuAdsTest : public MainMenuTest {
 protected:
  MainMenuAdsTest() {
    ads = std::make_shared<HouseAds>();
    runtime.add_system(ads);
    runtime.active_scene()->create_object("Ads").add_component<AdsManager>();
    frames(1);
  }
  std::shared_ptr<HouseAds> ads;
};

TEST_F(MainMenuAdsTest, playShowsTheInterstitialAndLeavesOnceThePlayerHasClosedIt) {
  open_menu();
  ASSERT_TRUE(AdsManager::instance);
  AdsManager::instance->ShowInterstitialAd();  // the first call asks for an ad
  seconds(1.5);
  ASSERT_TRUE(AdsManager::instance->interstitialReady);
  press("PlayButton");
  EXPECT_EQ(ads->showing().kind, HouseAds::PanelKind::Interstitial);
  // The scene change is asked for at once, not on the ad's close; its wait is game
  // time, which stands still while the ad covers the screen.
  EXPECT_EQ(LoadingManager::instance->SceneName, "Gameplay");
  seconds(6.5);
  EXPECT_EQ(scene(), "MainMenu");
  ASSERT_TRUE(ads->close_showing());
  seconds(6.5);
  EXPECT_EQ(scene(), "Gameplay");
}

TEST_F(MainMenuAdsTest, freeRewardOpensTheRewardedVideoAndGrantsNothingItself) {
  open_menu();
  seconds(1.5);  // the video placements load after the ads manager started
  press("RewardedVideo");
  EXPECT_EQ(ads->showing().kind, HouseAds::PanelKind::Video);
  EXPECT_EQ(ads->showing().unit, AdsManager::instance->videoRewardedKey);
  EXPECT_EQ(store.get_int("TotalCash"), 0);
  EXPECT_EQ(scene(), "MainMenu");
}

}  // namespace
}  // namespace tr::test
