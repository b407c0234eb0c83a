/*
 * Answers lookups by name over the tables that the describe functions build. Fields and handlers
 * are scanned in declaration order, so the first match wins, and an unknown name gives null. The
 * registry stores pointers, not copies, so a registered TypeInfo must outlive it.
 */
#include "platform/core/Reflection.h"

#include "platform/core/ErrorReport.h"
#include "platform/core/Log.h"

namespace tr {

bool RecordInfo::holds_references() const {
  for (const auto& m : members_) {
    // An array member carries its element's kind, so a list of references counts too.
    if (m.kind == FieldKind::ObjectRef || m.kind == FieldKind::ComponentRef || m.kind == FieldKind::AssetRef ||
        (m.record != nullptr && m.record->holds_references())) {
      return true;
    }
  }
  return false;
}

const FieldInfo* TypeInfo::field(std::string_view name) const {
  for (const auto& f : fields_) {
    if (f.name == name) {
      return &f;
    }
  }
  return nullptr;
}

const HandlerInfo* TypeInfo::handler(std::string_view name) const {
  for (const auto& h : handlers_) {
    if (h.name == name) {
      return &h;
    }
  }
  return nullptr;
}

void TypeRegistry::add(const TypeInfo& info) {
  auto [it, inserted] = types_.emplace(info.name(), &info);
  // Adding the same TypeInfo again is harmless; a different one under a taken name is reported and
  // the first stays.
  if (!inserted && it->second != &info) {
    report_error("runtime", "component type ", info.name(), " is registered twice");
  }
}

const TypeInfo* TypeRegistry::find(std::string_view name) const {
  auto it = types_.find(name);
  return it != types_.end() ? it->second : nullptr;
}

std::vector<const TypeInfo*> TypeRegistry::all() const {
  std::vector<const TypeInfo*> out;
  out.reserve(types_.size());
  for (const auto& [name, info] : types_) {
    out.push_back(info);
  }
  return out;
}

}  // namespace tr
