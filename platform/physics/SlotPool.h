#pragma once

#include <cassert>
#include <cstdint>
#include <memory>
#include <vector>

namespace tr {

// Owns values in numbered slots and hands out versioned handles to them. A handle is
// the slot's number plus one (0 names nothing) and the slot's generation; freeing a
// slot raises its generation, so a handle to what it held before stays stale forever
// even once the slot holds something new. Freed slots are used again last freed
// first. A value keeps its address for its whole life (engine objects point at the
// records), and is destroyed the moment its slot is freed.
//
// `Id` below is any handle type with `index` and `generation` members (BodyId,
// ColliderId, SlotHandle).
template <class T>
class SlotPool {
 public:
  // Puts a default-made value into a free slot; returns the slot.
  std::uint32_t add() {
    if (!free_.empty()) {
      const std::uint32_t slot = free_.back();
      free_.pop_back();
      slots_[slot].value = std::make_unique<T>();
      return slot;
    }
    slots_.push_back({1, std::make_unique<T>()});
    return static_cast<std::uint32_t>(slots_.size() - 1);
  }

  // Destroys the value in `slot` and frees the slot; handles to it go stale.
  void remove(std::uint32_t slot) {
    assert(holds(slot) && "removing an empty slot");
    slots_[slot].value.reset();
    ++slots_[slot].generation;
    free_.push_back(slot);
  }

  // Runs `teardown(slot, value)` on the value `id` names, then destroys the value and
  // frees its slot (handles to it go stale); stale and empty handles do nothing. The
  // teardown may use other pools but must not free values of this one.
  template <class Id, class F>
  void erase(const Id& id, F&& teardown) {
    T* value = find(id);
    if (value == nullptr) {
      return;
    }
    const std::uint32_t slot = id.index - 1;
    teardown(slot, *value);
    remove(slot);
  }

  // Every value gone and every slot forgotten (generations start again).
  void clear() {
    slots_.clear();
    free_.clear();
  }

  [[nodiscard]] bool holds(std::uint32_t slot) const { return slot < slots_.size() && slots_[slot].value != nullptr; }

  // The value in `slot`, which must hold one.
  [[nodiscard]] T& operator[](std::uint32_t slot) {
    assert(holds(slot) && "no value in this slot");
    return *slots_[slot].value;
  }
  [[nodiscard]] const T& operator[](std::uint32_t slot) const {
    assert(holds(slot) && "no value in this slot");
    return *slots_[slot].value;
  }

  // The value `id` names; null for stale and empty handles.
  template <class Id>
  [[nodiscard]] T* find(const Id& id) {
    if (id.index == 0 || id.index > slots_.size()) {
      return nullptr;
    }
    Slot& s = slots_[id.index - 1];
    return s.value != nullptr && s.generation == id.generation ? s.value.get() : nullptr;
  }
  template <class Id>
  [[nodiscard]] const T* find(const Id& id) const {
    return const_cast<SlotPool*>(this)->find(id);  // NOLINT(cppcoreguidelines-pro-type-const-cast)
  }

  // The handle to the value now in `slot`.
  template <class Id>
  [[nodiscard]] Id id(std::uint32_t slot) const {
    return Id{slot + 1, slots_[slot].generation};
  }

  // Calls `f(slot, value)` for every held value, by ascending slot.
  template <class F>
  void for_each(F&& f) {
    for (std::uint32_t slot = 0; slot < slots_.size(); ++slot) {
      if (slots_[slot].value != nullptr) {
        f(slot, *slots_[slot].value);
      }
    }
  }

 private:
  struct Slot {
    std::uint32_t generation = 1;
    std::unique_ptr<T> value;
  };
  std::vector<Slot> slots_;
  std::vector<std::uint32_t> free_;
};

// A handle of a pool whose values have no handle type of their own.
struct SlotHandle {
  std::uint32_t index = 0;
  std::uint32_t generation = 0;

  [[nodiscard]] constexpr bool valid() const { return index != 0; }
  // One number for the handle (0 for none), to carry it where only a number fits.
  [[nodiscard]] constexpr std::uint64_t packed() const { return (std::uint64_t{generation} << 32U) | index; }
  [[nodiscard]] static constexpr SlotHandle unpacked(std::uint64_t packed) {
    return {static_cast<std::uint32_t>(packed & 0xFFFFFFFFU), static_cast<std::uint32_t>(packed >> 32U)};
  }
  friend constexpr bool operator==(const SlotHandle&, const SlotHandle&) = default;
};

}  // namespace tr
