/*
 * Generates the mission list at creation time by copying a page template and numbering its buttons
 * straight through all pages. The template's MissionPage supplies the page size, and each copy's
 * own MissionPage supplies the objects to label and bind. Results gather in local lists and reach
 * the manager only at the end, so a failed check leaves its lists untouched.
 */
#include "missions/MissionPageBuilder.h"

#include <string>

#include "missions/MissionPage.h"
#include "platform/core/ErrorReport.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"

namespace tr {

void MissionPageBuilder::describe(Describe<MissionPageBuilder>& d) {
  d.name("MissionPageBuilder");
  d.field("manager", &MissionPageBuilder::manager);
  d.field("pageTemplate", &MissionPageBuilder::pageTemplate);
  d.field("pagesParent", &MissionPageBuilder::pagesParent);
}

void MissionPageBuilder::on_creation() { build(); }

void MissionPageBuilder::build() {
  const std::string where = "MissionPageBuilder on " + object().name();
  if (!manager || !pageTemplate || !pagesParent) {
    report_error(where, "manager, pageTemplate and pagesParent must all be set in the scene; no mission list built");
    return;
  }
  const auto* layout = pageTemplate->get_component<MissionPage>();
  if (layout == nullptr || layout->Missions.empty()) {
    report_error(where, "the page template ", pageTemplate->name(), " has no MissionPage with buttons");
    return;
  }
  const auto per_page = static_cast<std::int32_t>(layout->Missions.size());
  // Rounds up so that a partly filled last page is still built: 60 missions at 9 per page give 68
  // / 9 = 7 pages, where plain division would give 6.
  const std::int32_t pages = (MissionsManager::kMissionCount + per_page - 1) / per_page;
  std::vector<MissionsManager::MissionParent> built;
  std::vector<Ref<SceneObject>> frames;
  Runtime& runtime = Runtime::current();
  for (std::int32_t p = 0; p < pages; ++p) {
    SceneObject& copy = runtime.copy_template(*pageTemplate, {}, Quat(1.0F, 0.0F, 0.0F, 0.0F), pagesParent.get());
    copy.set_name("Page" + std::to_string(p + 1));
    const auto& page = *copy.get_component<MissionPage>();
    for (std::int32_t j = 0; j < per_page; ++j) {
      const auto at = static_cast<std::size_t>(j);
      // Numbers run on across pages: with 9 per page, p = 1 and j = 4 give mission 13, whose label
      // reads 14.
      const std::int32_t mission = p * per_page + j;
      if (SceneObject* button_object = page.Missions[at].get()) {
        if (auto* button = button_object->get_component<Button>()) {
          button->on_click.push_back(ButtonBinding{&manager->object(), "MissionsManager.SelectLevel", mission});
        }
      }
      if (at < page.LevelText.size() && page.LevelText[at]) {
        if (auto* label = page.LevelText[at]->get_component<Text>()) {
          label->text = std::to_string(mission + 1);
        }
      }
      // A missing frame still takes an empty slot, because the manager indexes Hover by mission
      // number and a skipped entry would shift every later frame.
      frames.push_back(at < page.Hover.size() ? page.Hover[at] : Ref<SceneObject>());
    }
    built.push_back(MissionsManager::MissionParent{&copy, page.Missions, page.LevelText});
  }
  manager->missionparent = std::move(built);
  manager->Hover = std::move(frames);
}

}  // namespace tr
