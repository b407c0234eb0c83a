/*
 * Drives the cross-promotion interstitial through its public path: a test writes a catalogue into
 * a scratch data folder, calls Interstitial() on the CrossPromo hook and looks at the buttons
 * found under the service's object. The fixture places the service and the hook among the
 * runtime's survivors and advances one frame before the test body runs. Buttons are picked by the
 * handler name bound to them and pressed with click(). A parameterized suite covers catalogues
 * that leave nothing to offer, and the last test reloads scenes to see which hook stays.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/core/MemoryStore.h"
#include "platform/core/Runtime.h"
#include "platform/ui/Button.h"
#include "services/CrossPromo.h"
#include "services/CrossPromoInterstitial.h"
#include "tests/support/NamedCases.h"
#include "tests/support/ScratchPath.h"

namespace tr::test {
namespace {

namespace fs = std::filesystem;

// The interstitial over a data folder holding a cached catalogue, asked through the
// CrossPromo hook as a button would.
class CrossPromoInterstitialTest : public ::testing::Test {
 protected:
  CrossPromoInterstitialTest() : dir_(scratch_path_for_this_test("crosspromo-interstitial")) {
    // A run that ended early can leave its folder behind, and a catalogue in it would be read as
    // this test's cache.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    RuntimeOptions o;
    o.data_dir = dir_;
    o.store = &store_;
    runtime_ = std::make_unique<Runtime>(o);
    // The catalogues below list this same id as the game's own entry, which is how two listed apps
    // come to give a single OpenApp button.
    runtime_->build_settings().application_id = "com.trashroute.game";
    service_ = &runtime_->survivors().create_object("Interstitial").add_component<CrossPromoInterstitial>();
    hook_ = &runtime_->survivors().create_object("Hook").add_component<CrossPromo>();
    runtime_->advance(1.0 / 60.0);
  }
  ~CrossPromoInterstitialTest() override {
    // The runtime ends before its data folder is deleted, and before store_, to which it was given
    // a pointer.
    runtime_.reset();
    fs::remove_all(dir_);
  }

  // The stream is a temporary, so the file is flushed and closed by the end of the statement and
  // can be read straight after the call.
  void cache(const std::string& text) { std::ofstream(dir_ / "Omvara_SelfCrossPromo.json") << text; }

  // The buttons of the window bound to `handler`.
  std::vector<Button*> buttons(const std::string& handler) {
    std::vector<Button*> out;
    for (Button* b : service_->object().get_components_in_children<Button>(false)) {
      // Emptiness is tested before on_click[0] is read, and only that first action decides the
      // match. Destroyed buttons are left out, so a closed window does not count.
      if (!b->destroyed() && !b->on_click.empty() && b->on_click[0].handler == handler) {
        out.push_back(b);
      }
    }
    return out;
  }

  fs::path dir_;
  MemoryStore store_;
  std::unique_ptr<Runtime> runtime_;
  CrossPromoInterstitial* service_ = nullptr;
  CrossPromo* hook_ = nullptr;
};

TEST_F(CrossPromoInterstitialTest, listsTheOtherAppsWithAButtonToEachStorePageAndCloses) {
  cache(R"({"Version":1,"AppsList-Android":[
    {"AppTitle":"This game","IconUrl":"http://127.0.0.1/a.png","Id":"com.trashroute.game"},
    {"AppTitle":"Other","IconUrl":"http://127.0.0.1/b.png","Id":"com.other.app"}]})");
  EXPECT_EQ(CrossPromo::instance.get(), hook_);
  hook_->Interstitial();
  ASSERT_TRUE(service_->showing());
  const auto open = buttons("CrossPromoInterstitial.OpenApp");
  // Two apps are in the catalogue, but the one whose Id equals application_id is left out, so one
  // button remains and it must open the other app's page.
  ASSERT_EQ(open.size(), 1U);
  open[0]->click();
  EXPECT_EQ(runtime_->host().last_opened(), "https://store.trashroute.invalid/store/apps/details?id=com.other.app");
  hook_->Interstitial();  // showing already: one window
  ASSERT_EQ(buttons("CrossPromoInterstitial.Close").size(), 1U);
  buttons("CrossPromoInterstitial.Close")[0]->click();
  runtime_->advance(1.0 / 60.0);
  EXPECT_FALSE(service_->showing());
  EXPECT_TRUE(buttons("CrossPromoInterstitial.OpenApp").empty());
}

// A cached catalogue (none: no cache at all) with no other app to offer.
struct NoOtherApp {
  const char* name;
  const char* cache;
};
TR_PRINT_CASE_BY_NAME(NoOtherApp)

class CrossPromoInterstitialEmptyTest : public CrossPromoInterstitialTest,
                                        public ::testing::WithParamInterface<NoOtherApp> {};

TEST_P(CrossPromoInterstitialEmptyTest, showsNothingWithoutAnotherAppToOffer) {
  const char* text = GetParam().cache;
  // Removing a file that does not exist is no error for std::filesystem, so this also holds for a
  // folder that is still empty. The null case then runs with no file at all.
  fs::remove(dir_ / "Omvara_SelfCrossPromo.json");
  if (text != nullptr) {
    cache(text);
  }
  hook_->Interstitial();
  EXPECT_FALSE(service_->showing());
}

INSTANTIATE_TEST_SUITE_P(
    Catalogues, CrossPromoInterstitialEmptyTest,
    ::testing::Values(
        NoOtherApp{"no catalogue", nullptr},
        NoOtherApp{"only this game",
                   R"({"Version":1,"AppsList-Android":[{"AppTitle":"t","IconUrl":"u","Id":"com.trashroute.game"}]})"},
        NoOtherApp{"an empty list", R"({"Version":1,"AppsList-Android":[]})"}, NoOtherApp{"broken", "{not json"}),
    CaseNamer{});

// Every visit to the menu builds its hook again: the newest takes over (the menu's
// buttons point at it) and the one kept from the visit before goes, so the survivors
// hold one hook however many times the menu is shown.
TEST_F(CrossPromoInterstitialTest, eachVisitToTheMenuLeavesOneHookTheNewest) {
  cache(R"({"Version":1,"AppsList-Android":[{"AppTitle":"Other","IconUrl":"u","Id":"com.other.app"}]})");
  // Both scenes have empty recipes, so each visit has to create its hook by hand, in the place
  // where the menu would.
  runtime_->register_scene("Menu", SceneRecipe{{}, nullptr});
  runtime_->register_scene("Drive", SceneRecipe{{}, nullptr});
  auto hooks = [this] {
    std::vector<CrossPromo*> live;
    for (SceneObject* root : runtime_->all_roots()) {
      for (CrossPromo* h : root->get_components_in_children<CrossPromo>(true)) {
        if (!h->destroyed()) {
          live.push_back(h);
        }
      }
    }
    return live;
  };
  for (int visit = 0; visit < 3; ++visit) {
    SCOPED_TRACE(visit);
    ASSERT_TRUE(runtime_->load_scene_now("Menu"));
    auto& hook = runtime_->active_scene()->create_object("CrossPromoHook").add_component<CrossPromo>();
    // Two frames pass before the count, so that the new hook has started and the previous one is
    // gone when the list is compared.
    runtime_->advance(1.0 / 60.0);
    runtime_->advance(1.0 / 60.0);
    EXPECT_EQ(CrossPromo::instance.get(), &hook);
    EXPECT_EQ(hooks(), std::vector<CrossPromo*>{&hook});
    hook.Interstitial();
    EXPECT_TRUE(service_->showing());
    // The window is closed in every round; otherwise the next round's showing() could be true
    // because of a window left from this one.
    buttons("CrossPromoInterstitial.Close")[0]->click();
    ASSERT_TRUE(runtime_->load_scene_now("Drive"));
    runtime_->advance(1.0 / 60.0);
    EXPECT_EQ(hooks(), std::vector<CrossPromo*>{&hook});  // kept through the drive
  }
}

}  // namespace
}  // namespace tr::test
