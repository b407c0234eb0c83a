#pragma once

#include <map>
#include <string>
#include <variant>

#include "platform/core/KeyValueStore.h"

namespace tr {

// A key-value store kept in memory only: the runtime's fallback when no profile file
// is available, and a light store for tests.
class MemoryStore final : public KeyValueStore {
 public:
  [[nodiscard]] std::int32_t get_int(std::string_view key) const override;
  void set_int(std::string_view key, std::int32_t value) override;
  [[nodiscard]] std::string get_string(std::string_view key) const override;
  void set_string(std::string_view key, std::string_view value) override;
  std::int32_t add_int(std::string_view key, std::int64_t delta) override;
  [[nodiscard]] std::vector<StoreEntry> entries() const override;

 private:
  std::map<std::string, std::variant<std::int32_t, std::string>, std::less<>> values_;
};

// value + delta, held at the 32-bit limits instead of overflowing.
[[nodiscard]] std::int32_t saturating_add(std::int32_t value, std::int64_t delta);

}  // namespace tr
