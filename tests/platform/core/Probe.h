/*
 * Supplies a component with described fields of several kinds (text, numbers, references, a list)
 * and two handlers, and a runtime that has its type registered. Lifecycle overrides report through
 * note(), which prefixes the label so that several probes can share one journal.
 */
#pragma once

#include <string>
#include <vector>

#include "platform/core/Reflection.h"
#include "platform/core/Runtime.h"
#include "tests/support/TestRuntime.h"

namespace tr::test {

// A component that records every lifecycle call it gets, for checking call order.
class Probe final : public ComponentOf<Probe> {
 public:
  static void describe(Describe<Probe>& d) {
    d.name("Probe");
    d.field("label", &Probe::label);
    d.field("count", &Probe::count);
    d.field("speed", &Probe::speed);
    d.field("target", &Probe::target);
    d.field("peer", &Probe::peer);
    d.field("list", &Probe::list);
    d.handler("Bump", &Probe::Bump);
    d.handler("Add", &Probe::Add);
  }

  std::string label;
  std::int32_t count = 0;
  float speed = 0.0F;
  Ref<SceneObject> target;
  Ref<Probe> peer;
  std::vector<Ref<SceneObject>> list;
  // Not owned: the vector must outlive every call the probe may still get, on_destruction
  // included. Null, the default, turns note() off.
  std::vector<std::string>* journal = nullptr;
  int frames = 0;
  int steps = 0;

  void note(const std::string& what) {
    if (journal != nullptr) {
      journal->push_back(label + ":" + what);
    }
  }
  void on_creation() override { note("creation"); }
  void on_enabled() override { note("enabled"); }
  void on_disabled() override { note("disabled"); }
  void on_start() override { note("start"); }
  void on_frame() override {
    ++frames;
    note("frame");
  }
  // Counted without a journal entry, unlike frames.
  void on_physics_step() override { ++steps; }
  void on_destruction() override { note("destruction"); }
  void Bump() { ++count; }
  void Add(std::int32_t n) { count += n; }
};

// A test runtime that knows the probe type.
struct RuntimeFixture : TestRuntime {
  // The base class is built first, so runtime already exists here.
  RuntimeFixture() { runtime.types().add<Probe>(); }
};

}  // namespace tr::test
