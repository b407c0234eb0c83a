/*
 * Keeps integers and strings in one sorted map, so a key holds a single value of either type and
 * writing replaces whatever was there, type included. Reads never fail: a missing key gives 0 or
 * an empty string.
 */
#include "platform/core/MemoryStore.h"

#include <limits>

namespace tr {

// The clamp loses nothing: 4294967295 already spans the whole 32-bit range. For value 2147483647
// and delta 5, the sum 2147483652 is cut back to 2147483647.
std::int32_t saturating_add(std::int32_t value, std::int64_t delta) {
  constexpr std::int64_t kMin = std::numeric_limits<std::int32_t>::min();
  constexpr std::int64_t kMax = std::numeric_limits<std::int32_t>::max();
  // Clamp the delta first so the 64-bit sum itself cannot overflow.
  if (delta > kMax - kMin) {
    delta = kMax - kMin;
  } else if (delta < kMin - kMax) {
    delta = kMin - kMax;
  }
  const std::int64_t sum = static_cast<std::int64_t>(value) + delta;
  return static_cast<std::int32_t>(sum > kMax ? kMax : (sum < kMin ? kMin : sum));
}

std::int32_t MemoryStore::get_int(std::string_view key) const {
  auto it = values_.find(key);
  // Checking the held type first matters, as std::get throws on a mismatch.
  if (it == values_.end() || !std::holds_alternative<std::int32_t>(it->second)) {
    return 0;
  }
  return std::get<std::int32_t>(it->second);
}

void MemoryStore::set_int(std::string_view key, std::int32_t value) { values_[std::string(key)] = value; }

std::string MemoryStore::get_string(std::string_view key) const {
  auto it = values_.find(key);
  if (it == values_.end() || !std::holds_alternative<std::string>(it->second)) {
    return {};
  }
  return std::get<std::string>(it->second);
}

void MemoryStore::set_string(std::string_view key, std::string_view value) {
  values_[std::string(key)] = std::string(value);
}

std::int32_t MemoryStore::add_int(std::string_view key, std::int64_t delta) {
  // A key holding a string counts as 0 here and becomes an integer.
  const std::int32_t next = saturating_add(get_int(key), delta);
  set_int(key, next);
  return next;
}

std::vector<StoreEntry> MemoryStore::entries() const {
  std::vector<StoreEntry> out;
  out.reserve(values_.size());
  for (const auto& [key, value] : values_) {
    out.push_back(StoreEntry{key, value});
  }
  return out;
}

}  // namespace tr
