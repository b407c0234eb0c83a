/*
 * Pins down what callers of SlotPool rely on: a slot is handed out by number, and a handle pairs
 * an index with a generation so that it stops matching once its slot is freed. The tests add
 * values, keep their handles, free the slots and look the old handles up again, each in a pool of
 * its own. They also hold the pool to stable addresses and to a fixed order of reuse and of
 * iteration.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/physics/SlotPool.h"

namespace tr {
namespace {

TEST(SlotPoolTest, aFreedSlotIsReusedLastFreedFirstAndItsOldHandlesStayStale) {
  SlotPool<std::string> pool;
  const std::uint32_t a = pool.add();
  const std::uint32_t b = pool.add();
  pool[a] = "a";
  pool[b] = "b";
  const auto old_a = pool.id<SlotHandle>(a);
  const auto old_b = pool.id<SlotHandle>(b);
  // A handle's index is the slot number plus one, so slot 0 gives index 1.
  EXPECT_EQ(old_a.index, a + 1);
  pool.remove(a);
  pool.remove(b);
  EXPECT_EQ(pool.find(old_a), nullptr);
  EXPECT_EQ(pool.find(old_b), nullptr);
  EXPECT_EQ(pool.add(), b);  // last freed first
  EXPECT_EQ(pool.add(), a);
  EXPECT_TRUE(pool[a].empty());  // a fresh value, not the one removed
  EXPECT_EQ(pool.find(old_a), nullptr);
  const auto new_a = pool.id<SlotHandle>(a);
  EXPECT_EQ(new_a.index, old_a.index);
  EXPECT_NE(new_a.generation, old_a.generation);
  ASSERT_NE(pool.find(new_a), nullptr);
  EXPECT_EQ(pool.find(new_a), &pool[a]);
}

TEST(SlotPoolTest, valuesKeepTheirAddressWhileTheirSlotIsHeld) {
  SlotPool<int> pool;
  const std::uint32_t first = pool.add();
  const int* address = &pool[first];
  // A hundred more values with none removed make the pool grow; storage that moved its elements on
  // growth would change the address taken above.
  for (int i = 0; i < 100; ++i) {
    pool[pool.add()] = i;
  }
  EXPECT_EQ(&pool[first], address);
}

TEST(SlotPoolTest, handlesNamingNothingFindNothing) {
  SlotPool<int> pool;
  const std::uint32_t slot = pool.add();
  const auto handle = pool.id<SlotHandle>(slot);
  // The default handle, an index one past the only slot and a generation one ahead each differ
  // from the live handle, so all three must miss.
  for (const SlotHandle& h : {SlotHandle{}, SlotHandle{handle.index + 1, handle.generation},
                              SlotHandle{handle.index, handle.generation + 1}}) {
    EXPECT_EQ(pool.find(h), nullptr) << h.index << "/" << h.generation;
  }
  EXPECT_EQ(SlotHandle::unpacked(handle.packed()), handle);
  EXPECT_EQ(SlotHandle::unpacked(0), SlotHandle{});
}

TEST(SlotPoolTest, eraseTearsDownTheLiveValueBeforeFreeingItsSlotAndIgnoresStaleHandles) {
  SlotPool<std::string> pool;
  const std::uint32_t slot = pool.add();
  pool[slot] = "held";
  const auto handle = pool.id<SlotHandle>(slot);
  std::vector<std::string> torn_down;
  const auto teardown = [&](std::uint32_t at, std::string& value) {
    EXPECT_EQ(at, slot);
    EXPECT_TRUE(pool.holds(at)) << "the value is still in its slot while it is torn down";
    torn_down.push_back(value);
  };
  pool.erase(handle, teardown);
  EXPECT_EQ(torn_down, std::vector<std::string>{"held"});
  EXPECT_FALSE(pool.holds(slot));
  EXPECT_EQ(pool.find(handle), nullptr);

  // The handle is stale now, even once the slot holds a new value: nothing is torn down.
  const std::uint32_t again = pool.add();
  ASSERT_EQ(again, slot);
  pool[again] = "new";
  pool.erase(handle, teardown);
  pool.erase(SlotHandle{}, teardown);
  EXPECT_EQ(torn_down.size(), 1U);
  EXPECT_EQ(pool[again], "new");
}

TEST(SlotPoolTest, forEachVisitsTheHeldSlotsInAscendingOrder) {
  SlotPool<int> pool;
  for (int i = 0; i < 4; ++i) {
    pool[pool.add()] = i * 10;
  }
  pool.remove(1);
  std::vector<std::pair<std::uint32_t, int>> seen;
  // Slot 1, which held 10, was freed: the visit has to skip the gap and still report the later
  // slots under their own numbers.
  pool.for_each([&](std::uint32_t slot, int& value) { seen.emplace_back(slot, value); });
  EXPECT_EQ(seen, (std::vector<std::pair<std::uint32_t, int>>{{0, 0}, {2, 20}, {3, 30}}));
}

}  // namespace
}  // namespace tr
