#include "platform/core/SceneBuilder.h"

#include <algorithm>
#include <fstream>
#include <functional>
#include <sstream>

#include <nlohmann/json.hpp>

#include "platform/core/Log.h"

namespace tr {

using nlohmann::json;

struct SceneBuilder::Job {
  const json* node = nullptr;
  std::string file;
  std::ptrdiff_t parent = -1;  // index of the parent's job, -1 for a root
  std::ptrdiff_t root = -1;    // index of the root's job
  bool is_template = false;
  std::shared_ptr<SceneObject> object;
};

struct SceneBuilder::PendingRef {
  Component* component = nullptr;
  const FieldInfo* field = nullptr;
  const json* value = nullptr;
  std::string file;
  std::ptrdiff_t root = -1;
};

namespace {

// Three numbers, or two for the 2D values of UI rectangles (z = 0).
bool read_vec3(const json& j, Vec3& out) {
  if (!j.is_array() || (j.size() != 3 && j.size() != 2)) {
    return false;
  }
  out = Vec3(0.0F);
  for (std::size_t i = 0; i < j.size(); ++i) {
    if (!j[i].is_number()) {
      return false;
    }
    out[static_cast<glm::length_t>(i)] = j[i].get<float>();
  }
  return true;
}

bool read_color(const json& j, Color& out) {
  if (!j.is_array() || (j.size() != 3 && j.size() != 4)) {
    return false;
  }
  float c[4] = {1.0F, 1.0F, 1.0F, 1.0F};
  for (std::size_t i = 0; i < j.size(); ++i) {
    if (!j[i].is_number()) {
      return false;
    }
    c[i] = j[i].get<float>();
  }
  out = {c[0], c[1], c[2], c[3]};
  return true;
}

bool is_reference(FieldKind kind) {
  return kind == FieldKind::ObjectRef || kind == FieldKind::ComponentRef || kind == FieldKind::AssetRef ||
         kind == FieldKind::Custom;
}

// Converts a plain (non-reference) JSON value for a field of `kind`.
bool plain_value(FieldKind kind, const json& j, Value& out) {
  switch (kind) {
    case FieldKind::Int:
      if (j.is_number_integer()) {
        const auto v = j.get<std::int64_t>();
        if (v < INT32_MIN || v > INT32_MAX) {
          return false;
        }
        out = static_cast<std::int32_t>(v);
        return true;
      }
      return false;
    case FieldKind::Float:
      if (j.is_number()) {
        out = j.get<float>();
        return true;
      }
      return false;
    case FieldKind::Bool:
      if (j.is_boolean()) {
        out = j.get<bool>();
        return true;
      }
      return false;
    case FieldKind::String:
      if (j.is_string()) {
        out = j.get<std::string>();
        return true;
      }
      return false;
    case FieldKind::Color: {
      Color c;
      if (read_color(j, c)) {
        out = c;
        return true;
      }
      return false;
    }
    case FieldKind::Vec3: {
      Vec3 v;
      if (read_vec3(j, v)) {
        out = v;
        return true;
      }
      return false;
    }
    default:
      return false;
  }
}

// Resolves one reference (null or an object path) into an Entity* value.
using RefLookup = std::function<bool(const json&, Value&)>;

bool convert_field(FieldKind kind, bool is_array, const RecordInfo* record, const json& j, Value& out,
                   const RefLookup* ref);

// A record from a JSON object: members it names are converted, the others keep the
// record's defaults; a member the record does not have makes the value not fit.
bool convert_record(const RecordInfo& info, const json& j, Value& out, const RefLookup* ref) {
  if (!j.is_object()) {
    return false;
  }
  RecordValue value = info.make_default();
  for (const auto& [member_name, member_json] : j.items()) {
    const int index = info.index_of(member_name);
    if (index < 0) {
      return false;
    }
    const RecordMember& member = info.members()[static_cast<std::size_t>(index)];
    if (!convert_field(member.kind, member.is_array, member.record, member_json,
                       value.members[static_cast<std::size_t>(index)], ref)) {
      return false;
    }
  }
  out = std::move(value);
  return true;
}

bool convert_one(FieldKind kind, const RecordInfo* record, const json& j, Value& out, const RefLookup* ref) {
  if (kind == FieldKind::Record) {
    return record != nullptr && convert_record(*record, j, out, ref);
  }
  if (is_reference(kind)) {
    return ref != nullptr && (*ref)(j, out);
  }
  return plain_value(kind, j, out);
}

// Converts a field's JSON (an array of elements for an array field); references go
// through `ref`, which is null while references cannot be resolved yet.
bool convert_field(FieldKind kind, bool is_array, const RecordInfo* record, const json& j, Value& out,
                   const RefLookup* ref) {
  if (!is_array) {
    return convert_one(kind, record, j, out, ref);
  }
  if (!j.is_array()) {
    return false;
  }
  Value::Array items;
  items.reserve(j.size());
  for (const auto& item : j) {
    Value element;
    if (!convert_one(kind, record, item, element, ref)) {
      return false;
    }
    items.push_back(std::move(element));
  }
  out = std::move(items);
  return true;
}

// Fields whose value can only be made once every object of the scene exists.
bool needs_resolving(const FieldInfo& field) {
  return is_reference(field.kind) ||
         (field.kind == FieldKind::Record && field.record != nullptr && field.record->holds_references());
}

}  // namespace

SceneBuilder::SceneBuilder(Runtime& runtime, Scene& scene, SceneRecipe recipe, int objects_per_step)
    : runtime_(runtime), scene_(scene), recipe_(std::move(recipe)), objects_per_step_(std::max(1, objects_per_step)) {
  for (const auto& file : recipe_.files) {
    to_read_.push_back(file);
  }
}

SceneBuilder::~SceneBuilder() = default;

bool SceneBuilder::step() {
  switch (phase_) {
    case Phase::Load:
      if (to_read_.empty()) {
        phase_ = Phase::Flatten;
      } else {
        load_next();
      }
      break;
    case Phase::Flatten:
      flatten();
      phase_ = jobs_.empty() ? Phase::Resolve : Phase::Build;
      break;
    case Phase::Build:
      build_batch();
      if (next_job_ >= jobs_.size()) {
        phase_ = Phase::Resolve;
      }
      break;
    case Phase::Resolve:
      resolve();
      phase_ = Phase::Code;
      break;
    case Phase::Code:
      if (recipe_.code) {
        SceneBuild build(runtime_, scene_);
        recipe_.code(build);
      }
      phase_ = Phase::Done;
      break;
    case Phase::Done:
      break;
  }
  ++steps_done_;
  update_fraction();
  return phase_ == Phase::Done;
}

void SceneBuilder::update_fraction() {
  if (phase_ == Phase::Done) {
    fraction_ = 1.0F;
    return;
  }
  // Remaining work: files still to read, object batches still to build, and the
  // resolve and code steps.
  const std::size_t batches = (jobs_.size() - next_job_ + static_cast<std::size_t>(objects_per_step_) - 1) /
                              static_cast<std::size_t>(objects_per_step_);
  const std::size_t remaining = to_read_.size() + (phase_ <= Phase::Flatten ? 1 : 0) + batches + 2;
  const float estimate = static_cast<float>(steps_done_) / static_cast<float>(steps_done_ + remaining);
  fraction_ = std::max(fraction_, std::min(estimate, 0.99F));
}

void SceneBuilder::load_next() {
  const std::string file = to_read_.front();
  to_read_.pop_front();
  if (std::find(seen_files_.begin(), seen_files_.end(), file) != seen_files_.end()) {
    return;
  }
  seen_files_.push_back(file);
  const std::filesystem::path path = runtime_.content_dir() / file;
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    log_error("scene " + scene_.name() + ": cannot read " + path.string());
    return;
  }
  std::stringstream text;
  text << in.rdbuf();
  auto doc = std::make_unique<json>(json::parse(text.str(), nullptr, false));
  if (doc->is_discarded() || !doc->is_object()) {
    log_error("scene " + scene_.name() + ": " + file + " is not a valid scene file (malformed JSON); skipped");
    return;
  }
  if (auto it = doc->find("include"); it != doc->end()) {
    if (it->is_array()) {
      for (const auto& inc : *it) {
        if (inc.is_string()) {
          to_read_.push_back(inc.get<std::string>());
        }
      }
    } else {
      log_error("scene " + scene_.name() + ": " + file + ": \"include\" must be a list of files");
    }
  }
  docs_.emplace_back(file, std::move(doc));
}

void SceneBuilder::flatten() {
  // Pre-order, so parents are built before their children and scene order is kept.
  auto visit = [&](auto&& self, const json& node, const std::string& file, std::ptrdiff_t parent,
                   std::ptrdiff_t root, bool is_template) -> void {
    if (!node.is_object()) {
      log_error("scene " + scene_.name() + ": " + file + ": an object entry is not a JSON object; skipped");
      return;
    }
    const auto index = static_cast<std::ptrdiff_t>(jobs_.size());
    Job job;
    job.node = &node;
    job.file = file;
    job.parent = parent;
    job.root = root < 0 ? index : root;
    job.is_template = is_template;
    jobs_.push_back(std::move(job));
    if (auto it = node.find("children"); it != node.end() && it->is_array()) {
      for (const auto& child : *it) {
        self(self, child, file, index, root < 0 ? index : root, is_template);
      }
    }
  };
  for (const auto& [file, doc] : docs_) {
    for (const char* key : {"templates", "objects"}) {
      const bool is_template = std::string_view(key) == "templates";
      if (auto it = doc->find(key); it != doc->end()) {
        if (!it->is_array()) {
          log_error("scene " + scene_.name() + ": " + file + ": \"" + key + "\" must be a list");
          continue;
        }
        for (const auto& node : *it) {
          visit(visit, node, file, -1, -1, is_template);
        }
      }
    }
  }
}

void SceneBuilder::build_batch() {
  const std::size_t end = std::min(jobs_.size(), next_job_ + static_cast<std::size_t>(objects_per_step_));
  for (; next_job_ < end; ++next_job_) {
    build_object(jobs_[next_job_]);
  }
}

void SceneBuilder::build_object(Job& job) {
  const json& node = *job.node;
  const std::string name = node.value("name", std::string("Object"));
  auto object = std::make_shared<SceneObject>(name);
  object->set_tag(node.value("tag", std::string("Untagged")));
  if (auto it = node.find("layer"); it != node.end()) {
    if (it->is_number_integer()) {
      object->set_layer(it->get<int>());
    }
  }
  object->set_active(node.value("active", true));
  Vec3 v;
  if (auto it = node.find("position"); it != node.end() && read_vec3(*it, v)) {
    object->set_local_position(v);
  }
  if (auto it = node.find("rotation"); it != node.end() && read_vec3(*it, v)) {
    object->set_local_euler_angles(v);
  }
  if (auto it = node.find("scale"); it != node.end() && read_vec3(*it, v)) {
    object->set_local_scale(v);
  }
  job.object = object;
  if (auto it = node.find("components"); it != node.end() && it->is_array()) {
    for (const auto& entry : *it) {
      add_component(*object, entry, job);
    }
  }
  if (job.parent >= 0) {
    const auto& parent = jobs_[static_cast<std::size_t>(job.parent)].object;
    if (parent != nullptr) {
      parent->add_child(object);
    }
  } else if (job.is_template) {
    scene_.add_template(object);
  } else {
    scene_.adopt(object);
  }
}

void SceneBuilder::add_component(SceneObject& object, const json& entry, const Job& job) {
  const std::string where = "scene " + scene_.name() + ": " + job.file + ": object " + object.name();
  if (!entry.is_object() || !entry.contains("type") || !entry["type"].is_string()) {
    log_error(where + ": a component entry needs a \"type\"; skipped");
    return;
  }
  const std::string type_name = entry["type"].get<std::string>();
  const TypeInfo* type = runtime_.types().find(type_name);
  if (type == nullptr) {
    log_error(where + ": unknown component type " + type_name + "; skipped");
    return;
  }
  std::shared_ptr<Component> component = type->create();
  if (component == nullptr) {
    log_error(where + ": component type " + type_name + " cannot be made from data; skipped");
    return;
  }
  if (auto it = entry.find("enabled"); it != entry.end() && it->is_boolean()) {
    component->set_enabled(it->get<bool>());
  }
  if (auto it = entry.find("fields"); it != entry.end()) {
    if (!it->is_object()) {
      log_error(where + ": " + type_name + ": \"fields\" must be an object");
    } else {
      for (const auto& [field_name, value] : it->items()) {
        const FieldInfo* field = type->field(field_name);
        if (field == nullptr) {
          log_error(where + ": " + type_name + " has no field " + field_name + "; ignored");
          continue;
        }
        if (needs_resolving(*field)) {
          refs_.push_back(PendingRef{component.get(), field, &value, job.file, job.root});
          continue;
        }
        Value converted;
        const bool ok = convert_field(field->kind, field->is_array, field->record, value, converted, nullptr);
        if (!ok || !field->set(*component, converted)) {
          log_error(where + ": " + type_name + "." + field_name + ": value " + value.dump() + " does not fit; ignored");
        }
      }
    }
  }
  object.attach(std::move(component));
}

void SceneBuilder::resolve() {
  auto find = [&](const PendingRef& ref, const std::string& path) -> Entity* {
    if (path.rfind("template:", 0) == 0) {
      return scene_.find_template(std::string_view(path).substr(9));
    }
    if (path.rfind("asset:", 0) == 0) {
      return runtime_.assets().find(std::string_view(path).substr(6));
    }
    const Job& root = jobs_[static_cast<std::size_t>(ref.root)];
    if (root.is_template && root.object != nullptr) {
      // Inside a template, paths start at the template's own root.
      const auto slash = path.find('/');
      if (path.substr(0, slash) == root.object->name()) {
        return slash == std::string::npos ? root.object.get() : root.object->find_path(path.substr(slash + 1));
      }
      return nullptr;
    }
    return scene_.find(path);
  };
  auto one = [&](const PendingRef& ref, const json& j, Value& out) -> bool {
    if (j.is_null()) {
      out = static_cast<Entity*>(nullptr);
      return true;
    }
    if (!j.is_string()) {
      return false;
    }
    Entity* entity = find(ref, j.get<std::string>());
    if (entity == nullptr) {
      return false;
    }
    out = entity;
    return true;
  };
  for (const auto& ref : refs_) {
    const std::string where = "scene " + scene_.name() + ": " + ref.file + ": " + ref.component->type().name() +
                              "." + ref.field->name;
    const json& j = *ref.value;
    Value converted;
    bool ok = true;
    if (ref.field->kind == FieldKind::Custom) {
      // Click bindings: [{ "target": PATH, "handler": "Type.Handler", "arg": value }].
      Value::Array bindings;
      if (!j.is_array()) {
        ok = false;
      } else {
        for (const auto& b : j) {
          Value target;
          if (!b.is_object() || !b.contains("handler") || !b["handler"].is_string() ||
              !one(ref, b.value("target", json()), target)) {
            ok = false;
            break;
          }
          Value arg;
          if (auto a = b.find("arg"); a != b.end()) {
            if (a->is_number_integer()) {
              arg = a->get<std::int32_t>();
            } else if (a->is_string()) {
              arg = a->get<std::string>();
            }
          }
          bindings.push_back(Value::Array{target, b["handler"].get<std::string>(), arg});
        }
      }
      converted = std::move(bindings);
    } else {
      const RefLookup lookup = [&](const json& item, Value& out) {
        if (one(ref, item, out)) {
          return true;
        }
        log_error(where + ": no object at " + item.dump());
        return false;
      };
      ok = convert_field(ref.field->kind, ref.field->is_array, ref.field->record, j, converted, &lookup);
    }
    if (!ok || !ref.field->set(*ref.component, converted)) {
      log_error(where + ": cannot set to " + j.dump() + "; left empty");
    }
  }
  refs_.clear();
}

}  // namespace tr
