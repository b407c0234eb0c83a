#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace tr {

// One key of the store with its value, as entries() lists them.
struct StoreEntry {
  std::string key;
  std::variant<std::int32_t, std::string> value;
  bool operator==(const StoreEntry&) const = default;
};

// The persistent key-value store as the game sees it: 32-bit integers and strings by
// key; absent keys read 0 and "". Implemented on SQLite by platform/store.
class KeyValueStore {
 public:
  virtual ~KeyValueStore() = default;
  [[nodiscard]] virtual std::int32_t get_int(std::string_view key) const = 0;
  virtual void set_int(std::string_view key, std::int32_t value) = 0;
  [[nodiscard]] virtual std::string get_string(std::string_view key) const = 0;
  virtual void set_string(std::string_view key, std::string_view value) = 0;
  // Read-modify-write of a balance or total, saturating at the 32-bit limits.
  virtual std::int32_t add_int(std::string_view key, std::int64_t delta) = 0;
  // Every key with its value, in byte order of the keys (a snapshot: a recording keeps
  // the profile a run started from).
  [[nodiscard]] virtual std::vector<StoreEntry> entries() const = 0;
  // A quiet moment (scene change, exit): fold pending work into the file.
  virtual void checkpoint() {}
};

}  // namespace tr
