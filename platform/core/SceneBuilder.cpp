/*
 * Turns a recipe's JSON files into scene objects, one unit of work per call of step(). Parsed
 * files are kept in docs_, flattened into the list jobs_, and built from there in batches. Fields
 * that refer to other objects wait in refs_ until every job is built, and the recipe's own code
 * runs last. Jobs and pending references hold raw pointers into docs_, so the parsed documents
 * must stay in place until resolving is over. Bad entries are reported and skipped, while an
 * unusable file is also remembered in failure_.
 */
#include "platform/core/SceneBuilder.h"

#include <algorithm>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/core/ContentReader.h"
#include "platform/core/ErrorReport.h"
#include "platform/core/Log.h"
#include "platform/core/TextFile.h"

namespace tr {

using nlohmann::json;

// One object to build, in the order flatten found it. Parent and root are indices rather than
// pointers because jobs_ reallocates while flatten fills it.
struct SceneBuilder::Job {
  const json* node = nullptr;
  std::string file;
  std::ptrdiff_t parent = -1;  // index of the parent's job, -1 for a root
  std::ptrdiff_t root = -1;    // index of the root's job
  bool is_template = false;
  std::string path;  // names from the root, for error lines
  std::shared_ptr<SceneObject> object;
};

// A field set aside by add_component for resolve. The pointers are not owning: the component
// belongs to its object, which the job keeps alive, and the value lives in docs_.
struct SceneBuilder::PendingRef {
  Component* component = nullptr;
  const FieldInfo* field = nullptr;
  const json* value = nullptr;
  std::string file;
  std::string object;  // path of names of the component's object, for error lines
  // Index of the root's job, which decides whether paths are looked up in a template or in the
  // scene.
  std::ptrdiff_t root = -1;
};

namespace {

// Custom counts as a reference because its click bindings name a target object.
bool is_reference(FieldKind kind) {
  return kind == FieldKind::ObjectRef || kind == FieldKind::ComponentRef || kind == FieldKind::AssetRef ||
         kind == FieldKind::Custom;
}

// Converts a plain (non-reference) JSON value for a field of `kind`.
bool plain_value(FieldKind kind, const json& j, Value& out) {
  // When the value does not fit, `out` is left untouched and the caller does the reporting.
  switch (kind) {
    case FieldKind::Int:
      if (const auto v = json_int(j)) {
        out = *v;
        return true;
      }
      return false;
    case FieldKind::Float:
      if (const auto v = json_float(j)) {
        out = *v;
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
    case FieldKind::Color:
      if (const auto c = json_color(j)) {
        out = *c;
        return true;
      }
      return false;
    case FieldKind::Vec3:
      // Two numbers are the 2D values of UI rectangles (z = 0).
      if (const auto v = json_vec3(j, /*allow_2d=*/true)) {
        out = *v;
        return true;
      }
      return false;
    // Records and references do not get this far; convert_one sends them elsewhere.
    default:
      return false;
  }
}

// Resolves one reference (null or an object path) into an Entity* value.
using RefLookup = std::function<bool(const json&, Value&)>;

// Declared ahead because records and fields convert each other: a record's member may be an array
// or another record.
bool convert_field(FieldKind kind, bool is_array, const RecordInfo* record, const json& j, Value& out,
                   const RefLookup* ref);

// A record from a JSON object: members it names are converted, the others keep the
// record's defaults; a member the record does not have makes the value not fit.
bool convert_record(const RecordInfo& info, const json& j, Value& out, const RefLookup* ref) {
  if (!j.is_object()) {
    return false;
  }
  // Filled in a local copy, so a member that fails halfway leaves `out` as it was.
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

// Sends a single value to the converter for its kind. Without a lookup a reference counts as not
// fitting, which is why such fields have to go through resolve.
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
  // One element that does not fit rejects the whole array, so a field is never set to a shortened
  // list. An empty JSON array is valid and gives an empty value.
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
  // A record with a reference anywhere in it is postponed as a whole, its plain members included.
  return is_reference(field.kind) ||
         (field.kind == FieldKind::Record && field.record != nullptr && field.record->holds_references());
}

}  // namespace

// A batch size below 1 is raised to 1. With zero, build_batch would never advance and
// update_fraction would divide by zero.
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
      // Checked at the start of a step rather than after loading, because load_next may have
      // queued further includes.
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
      // Scene code is optional. It runs after resolve, so it finds the objects in place and their
      // references set.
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

// Estimates progress as steps done over steps done plus steps known to remain. The total can grow
// when includes or objects turn up, so the result is kept from falling.
void SceneBuilder::update_fraction() {
  if (phase_ == Phase::Done) {
    fraction_ = 1.0F;
    return;
  }
  // Remaining work: files still to read, object batches still to build, and the
  // resolve and code steps.
  const std::size_t batches = (jobs_.size() - next_job_ + static_cast<std::size_t>(objects_per_step_) - 1) /
                              static_cast<std::size_t>(objects_per_step_);
  // Batches are rounded up: 25 objects at 10 per step give (25 + 9) / 10 = 3. With one file
  // holding them, the first step gives 1 / (1 + 3) = 0.25 and the second 2 / (2 + 3) = 0.4.
  // Flattening then reveals the 3 batches, and the third step's estimate is only 3 / (3 + 5) =
  // 0.375.
  const std::size_t remaining = to_read_.size() + (phase_ <= Phase::Flatten ? 1 : 0) + batches + 2;
  const float estimate = static_cast<float>(steps_done_) / static_cast<float>(steps_done_ + remaining);
  // In that example the fraction stays at 0.4. The 0.99 cap keeps 1.0 for the Done phase.
  fraction_ = std::max(fraction_, std::min(estimate, 0.99F));
}

void SceneBuilder::load_next() {
  // A copy, since pop_front destroys the queued string.
  const std::string file = to_read_.front();
  to_read_.pop_front();
  // Files that include each other, or one file included twice, would otherwise be loaded again,
  // without end in the first case. Names are compared as written.
  if (std::find(seen_files_.begin(), seen_files_.end(), file) != seen_files_.end()) {
    return;
  }
  // Noted before reading, so a file that fails is not tried again either.
  seen_files_.push_back(file);
  const std::string scene_file = "scene " + scene_.name() + ": " + file;
  const std::filesystem::path path = runtime_.content_dir() / file;
  std::error_code ec;
  // The error_code overload reports a file system error as false instead of throwing, so it ends
  // up in the same failure as a missing file.
  const std::optional<std::string> text =
      std::filesystem::is_regular_file(path, ec) ? read_text_file(path) : std::nullopt;
  if (!text) {
    fail("cannot read " + path.string());
    return;
  }
  std::string error;
  std::optional<json> parsed = parse_content(*text, file, error);
  if (!parsed) {
    fail(error);
    return;
  }
  if (!parsed->is_object()) {
    fail(file + ": must hold one JSON object with \"objects\", \"templates\" or \"include\"");
    return;
  }
  // Held on the heap so that the document's address survives docs_ growing; jobs and pending
  // references point into it.
  auto doc = std::make_unique<json>(std::move(*parsed));
  ContentReader reader(*doc, scene_file, "");
  if (const json* includes = reader.list("include")) {
    for (const auto& inc : *includes) {
      if (inc.is_string()) {
        // Included names are resolved against the content directory, like the recipe's files, and
        // not against the including file.
        to_read_.push_back(inc.get<std::string>());
      } else {
        reader.report("include", "entry " + brief_json(inc) + " is not a file name; ignored");
      }
    }
  }
  docs_.emplace_back(file, std::move(doc));
}

// The runtime logs the reason once the build is over (Runtime::fail).
void SceneBuilder::fail(const std::string& reason) {
  if (failure_.empty()) {
    failure_ = reason;
  }
}

void SceneBuilder::flatten() {
  // Pre-order, so parents are built before their children and scene order is kept.
  // Nesting is bounded by the content reader's depth limit.
  auto visit = [&](auto&& self, const json& node, const std::string& file, std::ptrdiff_t parent, std::ptrdiff_t root,
                   bool is_template) -> void {
    if (!node.is_object()) {
      report_error("scene " + scene_.name() + ": " + file, "an object entry is not a JSON object (", brief_json(node),
                   "); skipped");
      return;
    }
    // Taken before the push, so it is this job's own position, and the children receive it as
    // their parent. A root Canvas with child Bar and grandchild Fill, followed by a root Logo,
    // gets indices 0 to 3, parents -1, 0, 1, -1 and roots 0, 0, 0, 3.
    const auto index = static_cast<std::ptrdiff_t>(jobs_.size());
    Job job;
    job.node = &node;
    job.file = file;
    job.parent = parent;
    job.root = root < 0 ? index : root;
    job.is_template = is_template;
    jobs_.push_back(std::move(job));
    // The `node` reference points into the document, not into jobs_, so it stays valid while the
    // recursion adds jobs.
    if (auto it = node.find("children"); it != node.end() && it->is_array()) {
      for (const auto& child : *it) {
        self(self, child, file, index, root < 0 ? index : root, is_template);
      }
    }
  };
  for (const auto& [file, doc] : docs_) {
    ContentReader reader(*doc, "scene " + scene_.name() + ": " + file, "");
    for (const char* key : {"templates", "objects"}) {
      const bool is_template = std::string_view(key) == "templates";
      if (const json* list = reader.list(key)) {
        for (const auto& node : *list) {
          visit(visit, node, file, -1, -1, is_template);
        }
      }
    }
  }
}

void SceneBuilder::build_batch() {
  // The last batch may be shorter than objects_per_step_.
  const std::size_t end = std::min(jobs_.size(), next_job_ + static_cast<std::size_t>(objects_per_step_));
  for (; next_job_ < end; ++next_job_) {
    build_object(jobs_[next_job_]);
  }
}

// Makes one object from its JSON, then its components, and only then links it into the tree. Bad
// values are reported under the object's path.
void SceneBuilder::build_object(Job& job) {
  const json& node = *job.node;
  const std::string scene_file = "scene " + scene_.name() + ": " + job.file;
  // Pointing into jobs_ is fine here because the list no longer grows after flatten. Pre-order
  // guarantees that the parent's path and object are already set.
  const Job* parent_job = job.parent >= 0 ? &jobs_[static_cast<std::size_t>(job.parent)] : nullptr;
  const std::string parent_path = parent_job != nullptr ? parent_job->path + "/" : "";
  // The name is read before the reader that names the object in its reports exists.
  std::string name = "Object";
  if (auto it = node.find("name"); it != node.end()) {
    if (it->is_string()) {
      name = it->get<std::string>();
    } else {
      ContentReader(node, scene_file, "object " + parent_path + "(unnamed)")
          .report("name", "must be a string, not " + brief_json(*it) + "; \"Object\" used");
    }
  }
  job.path = parent_path + name;
  ContentReader reader(node, scene_file, "object " + job.path);
  auto object = std::make_shared<SceneObject>(name);
  object->set_tag(reader.text("tag", "Untagged"));
  object->set_layer(reader.integer("layer", object->layer(), 0, 31));
  object->set_active(reader.flag("active", true));
  if (const auto v = reader.vec3("position")) {
    object->set_local_position(*v);
  }
  if (const auto v = reader.vec3("rotation")) {
    object->set_local_euler_angles(*v);
  }
  if (const auto v = reader.vec3("scale")) {
    object->set_local_scale(*v);
  }
  (void)reader.list("children");  // reported here when not a list; walked by flatten
  // Kept in the job because the children's jobs attach to it and resolve starts template paths
  // from it.
  job.object = object;
  if (const json* components = reader.list("components")) {
    for (const auto& entry : *components) {
      add_component(*object, entry, job);
    }
  }
  // Linking comes last, so the object enters the tree with its transform and components in place.
  // A child gets its scene from its parent through add_child; below a template that is no scene at
  // all.
  if (parent_job != nullptr) {
    if (parent_job->object != nullptr) {
      parent_job->object->add_child(object);
    }
  } else if (job.is_template) {
    scene_.add_template(object);
  } else {
    scene_.adopt(object);
  }
}

// Creates a component by its type name and sets its plain fields. An unknown type drops the
// component, while a bad field drops only that field.
void SceneBuilder::add_component(SceneObject& object, const json& entry, const Job& job) {
  const std::string where = "scene " + scene_.name() + ": " + job.file + ": object " + job.path;
  ContentReader reader(entry, "scene " + scene_.name() + ": " + job.file, "object " + job.path + ": a component");
  if (!reader.valid()) {
    return;
  }
  const std::optional<std::string> type_name = reader.text("type");
  if (!type_name) {
    reader.report("type", "missing; the component is skipped");
    return;
  }
  const TypeInfo* type = runtime_.types().find(*type_name);
  if (type == nullptr) {
    report_error(where, "unknown component type ", *type_name, "; skipped");
    return;
  }
  std::shared_ptr<Component> component = type->create();
  if (component == nullptr) {
    report_error(where, "component type ", *type_name, " cannot be made from data; skipped");
    return;
  }
  component->set_enabled(reader.flag("enabled", component->enabled()));
  if (const json* fields = reader.object("fields")) {
    for (const auto& [field_name, value] : fields->items()) {
      const FieldInfo* field = type->field(field_name);
      if (field == nullptr) {
        report_error(where, *type_name, " has no field ", field_name, "; ignored");
        continue;
      }
      if (needs_resolving(*field)) {
        // The raw pointer stays good after the move below, since attach hands the component to the
        // object.
        refs_.push_back(PendingRef{component.get(), field, &value, job.file, job.path, job.root});
        continue;
      }
      Value converted;
      const bool ok = convert_field(field->kind, field->is_array, field->record, value, converted, nullptr);
      // The setter is tried only after a successful conversion, and it may still refuse the value.
      if (!ok || !field->set(*component, converted)) {
        report_error(where, *type_name, ".", field_name, ": value ", brief_json(value), " does not fit; ignored");
      }
    }
  }
  // Attached after its fields are set, so a component that goes live on attaching already has its
  // plain values. References follow in resolve.
  object.attach(std::move(component));
}

// Sets the postponed fields now that every object exists, so a path may lead to an object from a
// later file or further down the same one.
void SceneBuilder::resolve() {
  auto find = [&](const PendingRef& ref, const std::string& path) -> Entity* {
    // rfind with position 0 tests for a prefix. The substr offsets, 9 here and 6 below, are the
    // lengths of "template:" and "asset:".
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
      // In a template named Menu, "Menu/Title" looks for Title below that root. A path with
      // another first name gives null and does not fall back to the scene.
      if (path.substr(0, slash) == root.object->name()) {
        return slash == std::string::npos ? root.object.get() : root.object->find_path(path.substr(slash + 1));
      }
      return nullptr;
    }
    return scene_.find(path);
  };
  auto one = [&](const PendingRef& ref, const json& j, Value& out) -> bool {
    // An explicit null is a valid value that empties the reference, unlike a path that leads
    // nowhere, which fails.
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
    const std::string where = "scene " + scene_.name() + ": " + ref.file + ": object " + ref.object + ": " +
                              ref.component->type().name() + "." + ref.field->name;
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
          // The order matters: a const JSON object may only be indexed with a key it has, so
          // contains comes before b["handler"]. A missing target reads as null and is accepted as
          // no target.
          if (!b.is_object() || !b.contains("handler") || !b["handler"].is_string() ||
              !one(ref, b.value("target", json()), target)) {
            // One bad binding discards the whole list, since the setter below is skipped when ok
            // is false.
            ok = false;
            break;
          }
          // Stays an empty value when the entry has no arg or one that is neither an integer nor a
          // string.
          Value arg;
          if (auto a = b.find("arg"); a != b.end()) {
            if (const auto n = json_int(*a)) {
              arg = *n;
            } else if (a->is_string()) {
              arg = a->get<std::string>();
            }
          }
          // Each binding is passed to the field's setter as an array in this order: target,
          // handler, argument.
          bindings.push_back(Value::Array{target, b["handler"].get<std::string>(), arg});
        }
      }
      converted = std::move(bindings);
    } else {
      // Names the exact path that failed; the report after the conversion then covers the whole
      // field, which may hold many paths.
      const RefLookup lookup = [&](const json& item, Value& out) {
        if (one(ref, item, out)) {
          return true;
        }
        report_error(where, "no object at ", brief_json(item));
        return false;
      };
      ok = convert_field(ref.field->kind, ref.field->is_array, ref.field->record, j, converted, &lookup);
    }
    if (!ok || !ref.field->set(*ref.component, converted)) {
      report_error(where, "cannot set to ", brief_json(j), "; left empty");
    }
  }
  // Drops the raw component pointers before scene code runs, as that code may change the tree.
  refs_.clear();
}

}  // namespace tr
