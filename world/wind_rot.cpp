#include "world/wind_rot.h"

namespace tr {

void wind_rot::describe(Describe<wind_rot>& d) { d.name("wind_rot"); }

void wind_rot::on_frame() {
  // A fixed angle per rendered frame, about the object's own up axis.
  object().set_local_rotation(object().local_rotation() * quat_from_euler_degrees(Vec3(0.0F, 0.05F, 0.0F)));
}

}  // namespace tr
