/*
 * Publishes the marker that started last through `instance`, where the truck's arrow finds its
 * Target.
 */
#include "world/ArrowTarget.h"

namespace tr {

Instance<ArrowTarget> ArrowTarget::instance;

void ArrowTarget::describe(Describe<ArrowTarget>& d) {
  d.name("ArrowTarget");
  d.field("Target", &ArrowTarget::Target);
}

void ArrowTarget::on_start() { instance = this; }

}  // namespace tr
