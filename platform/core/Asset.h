#pragma once

#include <string>

#include "platform/core/Entity.h"

namespace tr {

// Base of shared, named resources that fields reference (clips, sprites, materials,
// textures, mixers). Assets are owned by the runtime's asset library.
class Asset : public Entity {
 public:
  explicit Asset(std::string name) : name_(std::move(name)) {}
  [[nodiscard]] const std::string& name() const { return name_; }
  // Renames the asset itself; the library keeps finding it under the name it was added by.
  void set_name(std::string name) { name_ = std::move(name); }

 private:
  std::string name_;
};

}  // namespace tr
