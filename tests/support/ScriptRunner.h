#pragma once

#include <filesystem>
#include <sstream>
#include <string>

#include "platform/automation/Harness.h"

namespace tr::test {

// Runs automation scripts against a runtime a test has already set up (its `start`
// does nothing), keeping the report and the counts of the last run.
class ScriptRunner {
 public:
  ScriptRunner(Runtime& runtime, KeyValueStore& store) : runtime_(runtime), store_(store) {}

  bool run(const std::string& script) {
    HarnessTarget target;
    target.runtime = [this] { return &runtime_; };
    target.store = &store_;
    target.start = [](const std::string&) { return true; };
    target.data_dir = data_dir;
    Harness harness(target, out);
    const bool ok = harness.run(script);
    passed = harness.passed();
    failed = harness.failed();
    errors = harness.errors();
    return ok;
  }

  std::filesystem::path data_dir;
  std::ostringstream out;
  int passed = 0;
  int failed = 0;
  int errors = 0;

 private:
  Runtime& runtime_;
  KeyValueStore& store_;
};

}  // namespace tr::test
