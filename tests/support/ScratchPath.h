#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>

namespace tr::test {

// A path in the temporary folder for one test's files, named after `label` and this
// process: ctest runs cases side by side, and other checkouts of the project may run
// their tests on the same machine at the same time. A '/' in the label (a
// parameterised case's name) becomes '_', so the path is one folder.
inline std::filesystem::path scratch_path(std::string label) {
  std::replace(label.begin(), label.end(), '/', '_');
  return std::filesystem::temp_directory_path() / ("trashroute-" + label + "-" + std::to_string(::getpid()));
}

// The same, named after the running test.
inline std::filesystem::path scratch_path_for_this_test(const std::string& prefix) {
  return scratch_path(prefix + "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
}

}  // namespace tr::test
