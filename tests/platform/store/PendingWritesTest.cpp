#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "platform/store/PendingWrites.h"

namespace tr {
namespace {

namespace fs = std::filesystem;

class PendingWritesFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ =
        fs::path(::testing::TempDir()) / ("tr_pending_" + std::string(info->name()) + "_" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    file_ = dir_ / "profile.db-pending";
  }
  void TearDown() override { fs::remove_all(dir_); }

  // What the applier would commit now, marked applied.
  static std::vector<PendingWrite> apply_all(PendingWrites& ring) {
    std::vector<PendingWrite> seen;
    ring.mark_applied(ring.for_each_published(1000, [&](const PendingWrite& w) { seen.push_back(w); }));
    return seen;
  }

  fs::path dir_;
  fs::path file_;
};

// The file as a killed session leaves it: whatever was copied into the mapping.
TEST_F(PendingWritesFileTest, aKilledSessionsUnappliedWritesAreReadBackInOrderAcrossTheRingsWrap) {
  PendingWrites ring;
  std::string error;
  ASSERT_TRUE(ring.open(file_, 41, error, 4096)) << error;
  // Far more than one lap of a 4 KB ring, applied in batches of ten.
  for (int i = 0; i < 300; ++i) {
    ASSERT_TRUE(ring.append("key/" + std::to_string(i), i % 3 != 0, i, "text " + std::to_string(i)));
    if (i % 10 == 9 && i < 290) {
      EXPECT_EQ(apply_all(ring).size(), 10U);
    }
  }
  const PendingWrites::Leftover left = PendingWrites::read_unapplied(file_);
  ASSERT_EQ(left.records.size(), 10U);
  for (std::size_t k = 0; k < left.records.size(); ++k) {
    const PendingWrite& w = left.records[k];
    const int i = 290 + static_cast<int>(k);
    EXPECT_EQ(w.sequence, 42U + static_cast<std::uint64_t>(i));
    EXPECT_EQ(w.key, "key/" + std::to_string(i));
    EXPECT_EQ(w.is_integer, i % 3 != 0);
    EXPECT_EQ(w.is_integer ? std::to_string(w.number) : w.text,
              w.is_integer ? std::to_string(i) : "text " + std::to_string(i));
  }
  EXPECT_EQ(left.last_sequence, 41U + 300U);
}

TEST_F(PendingWritesFileTest, aFreshRingHoldsNothingAndContinuesTheSequence) {
  {
    PendingWrites ring;
    std::string error;
    ASSERT_TRUE(ring.open(file_, 0, error, 4096)) << error;
    for (int i = 0; i < 5; ++i) {
      ASSERT_TRUE(ring.append("k", true, i, {}));
    }
  }
  const PendingWrites::Leftover first = PendingWrites::read_unapplied(file_);
  ASSERT_EQ(first.records.size(), 5U);
  PendingWrites ring;
  std::string error;
  ASSERT_TRUE(ring.open(file_, first.last_sequence, error, 4096)) << error;
  EXPECT_TRUE(PendingWrites::read_unapplied(file_).records.empty());
  ASSERT_TRUE(ring.append("k", true, 9, {}));
  const PendingWrites::Leftover second = PendingWrites::read_unapplied(file_);
  ASSERT_EQ(second.records.size(), 1U);
  EXPECT_EQ(second.records[0].sequence, 6U);
}

// A record only partly copied (the game died mid-write) or damaged ends the replay:
// the writes before it are kept, none after it is trusted.
TEST_F(PendingWritesFileTest, aDamagedRecordEndsTheReplay) {
  PendingWrites ring;
  std::string error;
  ASSERT_TRUE(ring.open(file_, 0, error, 4096)) << error;
  for (int i = 0; i < 5; ++i) {
    ASSERT_TRUE(ring.append("key", false, 0, std::string(24, static_cast<char>('a' + i))));
  }
  // Each record: 32 bytes of head, 3 of key, 24 of value, padded to 64; the ring
  // starts after the 64-byte header. Spoil the value of the third.
  {
    std::fstream file(file_, std::ios::binary | std::ios::in | std::ios::out);
    file.seekp(64 + 2 * 64 + 40);
    file.put('!');
  }
  const PendingWrites::Leftover left = PendingWrites::read_unapplied(file_);
  ASSERT_EQ(left.records.size(), 2U);
  EXPECT_EQ(left.records[1].text, std::string(24, 'b'));
}

TEST_F(PendingWritesFileTest, aFullRingRefusesUntilTheApplierCatchesUp) {
  PendingWrites ring;
  std::string error;
  ASSERT_TRUE(ring.open(file_, 0, error, 4096)) << error;
  int appended = 0;
  while (ring.append("key/" + std::to_string(appended), true, appended, {})) {
    ++appended;
    ASSERT_LT(appended, 1000);
  }
  EXPECT_FALSE(ring.drained());
  EXPECT_EQ(apply_all(ring).size(), static_cast<std::size_t>(appended));
  EXPECT_TRUE(ring.drained());
  EXPECT_TRUE(ring.append("after", true, 1, {}));
  EXPECT_FALSE(ring.fits("huge", 4096));
}

}  // namespace
}  // namespace tr
