/*
 * Fills the scene with pickups at creation by reading a table file and copying a template per
 * entry. The city's layout must exist by then, since it gives both the block limits and the
 * positions. A missing layout, parent or file, or a refused table, ends the work with an error and
 * no pickups, while a block outside the city or a missing template costs only that entry.
 */
#include "world/PickupsBuilder.h"

#include "platform/core/ErrorReport.h"
#include "platform/core/Runtime.h"
#include "platform/core/TextFile.h"
#include "world/CityBuilder.h"
#include "world/Pickups.h"

namespace tr {

void PickupsBuilder::describe(Describe<PickupsBuilder>& d) {
  d.name("PickupsBuilder");
  d.field("pickupsFile", &PickupsBuilder::pickupsFile);
  d.field("itemsParent", &PickupsBuilder::itemsParent);
  d.field("cashTemplate", &PickupsBuilder::cashTemplate);
  d.field("coinTemplate", &PickupsBuilder::coinTemplate);
  d.field("cupTemplate", &PickupsBuilder::cupTemplate);
  d.field("diamondTemplate", &PickupsBuilder::diamondTemplate);
  d.field("giftTemplate", &PickupsBuilder::giftTemplate);
}

void PickupsBuilder::on_creation() {
  const CityBuilder* builder = CityBuilder::instance.get();
  const CityLayout* city = builder != nullptr ? builder->layout() : nullptr;
  // A layout implies a builder, so this test also covers the uses of `builder` below.
  if (city == nullptr) {
    report_error("PickupsBuilder", "the city was not built from a layout; there are no pickups");
    return;
  }
  if (!itemsParent) {
    report_error({"PickupsBuilder", object().path()}, "itemsParent must be set");
    return;
  }
  const auto text = read_text_file(Runtime::current().content_dir() / pickupsFile);
  if (!text) {
    report_error("PickupsBuilder", "cannot read the pickup table ", pickupsFile, "; there are no pickups");
    return;
  }
  const PickupTableResult parsed = parse_pickups(*text, pickupsFile);
  if (!parsed.table) {
    report_error("PickupsBuilder", parsed.error, "; there are no pickups");
    return;
  }
  // Must keep the order of kPickupKinds, whose index picks the template: "Cup" is at 2, and so is
  // cupTemplate.
  const Ref<SceneObject>* templates[] = {&cashTemplate, &coinTemplate, &cupTemplate, &diamondTemplate, &giftTemplate};
  Runtime& runtime = Runtime::current();
  for (std::size_t n = 0; n < parsed.table->pickups.size(); ++n) {
    const PickupEntry& entry = parsed.table->pickups[n];
    const std::string where = pickupsFile + ": pickups[" + std::to_string(n) + "]";
    // The parser has already refused negative values; in a city of 3 columns the last valid column
    // is 2.
    if (entry.column >= city->columns || entry.row >= city->rows) {
      report_error("PickupsBuilder", where, ".block: not a block of the city; the pickup is left out");
      continue;
    }
    const SceneObject* look = nullptr;
    for (std::size_t k = 0; k < std::size(kPickupKinds); ++k) {
      if (entry.kind == kPickupKinds[k]) {
        look = templates[k]->get();
      }
    }
    if (look == nullptr) {
      report_error("PickupsBuilder", "no template for the kind ", entry.kind, "; ", where, " is left out");
      continue;
    }
    // place_pickup answers in the city's frame, so the builder's to_world and rotation carry the
    // pickup along with a moved or turned city.
    SceneObject& item = runtime.copy_template(*look, builder->to_world(place_pickup(*city, entry)),
                                              builder->object().rotation(), itemsParent.get());
    // ItemsScript reads the name as its store key at start and the tag on contact, so the copy
    // must carry the entry's values by then.
    item.set_name(entry.name);
    item.set_tag(entry.kind);
  }
}

}  // namespace tr
