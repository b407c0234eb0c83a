/*
 * Ties each field of a light to the string name that reflection knows it by.
 */
#include "platform/render/Light.h"

namespace tr {

void Light::describe(Describe<Light>& d) {
  d.name("Light");
  d.field("kind", &Light::kind);
  d.field("color", &Light::color);
  d.field("intensity", &Light::intensity);
  d.field("range", &Light::range);
  d.field("cast_shadows", &Light::cast_shadows);
}

}  // namespace tr
