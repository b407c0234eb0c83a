/*
 * Checks the profile store on three levels: how keys and values behave, whether writes outlive the
 * process that made them, and what happens when the file is damaged, blocked or read-only. The
 * logic tests use an in-memory store; the file tests share a fixture that gives them a folder of
 * their own and an empty log. The usual course there is to fill a store, close it by leaving a
 * scope, alter the files, and open the path again. `file()`, `recovered_file()`, `notice()` and
 * the log then tell which way the store took, so the closing braces are part of the test.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/core/Log.h"
#include "platform/store/ProfileStore.h"
#include "tests/support/NamedCases.h"
#include "tests/support/ScratchPath.h"

namespace tr {
namespace {

namespace fs = std::filesystem;
using namespace std::string_view_literals;

constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();

// A file that can't be opened reads as an empty string, so a comparison with expected content
// fails for a missing file too.
std::string read_bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Replaces the whole file. The folder must exist already, since a stream creates none; the stream
// closes on return, so a store opened next sees the bytes.
void write_bytes(const fs::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// `+=` appends to the name itself, where `/=` would add a path component: `profile.db` and `-wal`
// give `profile.db-wal`. The path is taken by value, so the caller's stays as it is.
fs::path with_suffix(fs::path path, std::string_view suffix) {
  path += suffix;
  return path;
}

// ---------------------------------------------------------------------------
// Store logic, on an in-memory store.

TEST(ProfileStoreLogicTest, absentKeysReadDefaults) {
  // SQLite's name for a database that lives in memory and leaves no file behind.
  ProfileStore store(":memory:");
  store.set_int("Car12", 3);
  store.set_string("name", "Ada");
  // Near misses of stored keys must not match them.
  for (const std::string_view key : {"missing"sv, "Car1"sv, "Car12 "sv, "car12"sv, "nam"sv, ""sv}) {
    SCOPED_TRACE(std::string(key));
    // An absent key has no kind, so both readers are asked and both must give their default.
    EXPECT_EQ(store.get_int(key), 0);
    EXPECT_EQ(store.get_string(key), "");
  }
}

// All entries go into one store before any is read back, so keys that collide
// (case folding, truncation at a NUL, SQL pasted into the query) show up as wrong values.
TEST(ProfileStoreLogicTest, valuesRoundTripUnderTheirExactKeys) {
  struct Entry {
    std::string_view name;
    std::string_view key;
    std::variant<std::int32_t, std::string_view> value;
  };
  // The `sv` suffix keeps the full length of a literal. Without it "a\0b" would be measured up to
  // the NUL and turn into the key "a", which is an entry of its own here.
  const std::vector<Entry> entries = {
      {"largest int", "Car12", kMax},
      {"smallest int, key differs only in case", "car12", kMin},
      {"zero", "zero", 0},
      {"empty key", "", -1},
      {"key with an embedded NUL", "a\0b"sv, 42},
      {"key that is the part before that NUL", "a", 43},
      {"key that closes a quote and drops the table", "x'); DROP TABLE prefs; --", 7},
      {"UTF-8 key", "Straße/ゴミ", 8},
      {"empty string", "name", ""sv},
      {"UTF-8 string", "route", "Müll → 垃圾 ♻"sv},
      {"string with an embedded NUL", "blob", "left\0right"sv},
      {"string with quotes and a comment", "quote", "it's \"fine\"; --"sv},
      {"key that would match every row", "' OR '1'='1", "only me"sv},
  };

  ProfileStore store(":memory:");
  for (const Entry& entry : entries) {
    if (const auto* number = std::get_if<std::int32_t>(&entry.value)) {
      store.set_int(entry.key, *number);
    } else {
      store.set_string(entry.key, std::get<std::string_view>(entry.value));
    }
  }
  for (const Entry& entry : entries) {
    SCOPED_TRACE(std::string(entry.name));
    if (const auto* number = std::get_if<std::int32_t>(&entry.value)) {
      EXPECT_EQ(store.get_int(entry.key), *number);
      // Asking for the other kind gives that kind's default. The number isn't turned into text, so
      // the stored kind is checked along with the value.
      EXPECT_EQ(store.get_string(entry.key), "");
    } else {
      EXPECT_EQ(store.get_string(entry.key), std::string(std::get<std::string_view>(entry.value)));
      EXPECT_EQ(store.get_int(entry.key), 0);
    }
  }
}

TEST(ProfileStoreLogicTest, writingOneKindReplacesTheOther) {
  ProfileStore store(":memory:");
  // A key holds one value of one kind. If the two kinds were kept side by side, the integer 5
  // would still be there after the string is written.
  store.set_int("slot", 5);
  store.set_string("slot", "five");
  EXPECT_EQ(store.get_int("slot"), 0);
  EXPECT_EQ(store.get_string("slot"), "five");

  store.set_int("slot", 6);
  EXPECT_EQ(store.get_string("slot"), "");
  EXPECT_EQ(store.get_int("slot"), 6);

  // A string counts as 0 for add_int, which leaves an integer behind.
  store.set_string("slot", "not a number");
  EXPECT_EQ(store.add_int("slot", 3), 3);
  EXPECT_EQ(store.get_string("slot"), "");
  EXPECT_EQ(store.get_int("slot"), 3);
}

// A recording keeps the profile as entries() lists it and restores it into a memory
// store: both must list the same keys, kinds and values in the same order, odd keys too.
TEST(ProfileStoreLogicTest, entriesListEveryKeyWithItsKindAsTheMemoryStoreDoes) {
  ProfileStore store(":memory:");
  MemoryStore memory;
  // Both stores are filled through the common interface by the same calls, so a difference in the
  // lists below comes from the stores and not from the input.
  for (KeyValueStore* s : {static_cast<KeyValueStore*>(&store), static_cast<KeyValueStore*>(&memory)}) {
    s->set_int("TotalCash", 1234);
    s->set_string("SelectedCar", "Truck");
    s->set_int(std::string_view("a\0b", 3), -7);
    s->set_string("", "empty key");
    s->set_string("Name", "first");
    s->set_int("Name", 2);  // the later kind replaces the earlier
  }
  // The order is by key bytes, not by time of writing: the empty key first, then N, S, T, and last
  // the lower-case a, which sorts after the capitals. The key with the NUL keeps all three of its
  // bytes.
  const std::vector<StoreEntry> expected{
      {"", std::string("empty key")},
      {"Name", std::int32_t{2}},
      {"SelectedCar", std::string("Truck")},
      {"TotalCash", std::int32_t{1234}},
      {std::string("a\0b", 3), std::int32_t{-7}},
  };
  EXPECT_EQ(store.entries(), expected);
  EXPECT_EQ(memory.entries(), expected);
}

constexpr std::int64_t kHuge = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kHugeNegative = std::numeric_limits<std::int64_t>::min();

// A balance (none: the key is absent), what is added to it and what it then holds.
struct AddIntCase {
  std::string_view name;
  std::optional<std::int32_t> start;
  std::int64_t delta;
  std::int32_t expected;
};
TR_PRINT_CASE_BY_NAME(AddIntCase)

class ProfileStoreAddIntTest : public ::testing::TestWithParam<AddIntCase> {};

TEST_P(ProfileStoreAddIntTest, addIntSaturatesAtThe32BitLimits) {
  const AddIntCase& c = GetParam();
  ProfileStore store(":memory:");
  const std::string key = "total/" + std::string(c.name);
  // With no start value the key is left unwritten, which is a different case from a stored 0.
  if (c.start) {
    store.set_int(key, *c.start);
  }
  // The returned sum and the stored one are compared separately, since the caller may act on the
  // first without reading the second.
  EXPECT_EQ(store.add_int(key, c.delta), c.expected);
  EXPECT_EQ(store.get_int(key), c.expected);
}

// The sum has to be formed in 64 bits and clamped afterwards. With -10 and kMax + 5 the result is
// kMax - 5; clamping the delta to kMax first would give kMax - 10. From kMin the largest delta
// still fits 64 bits but lies far above kMax, so it ends at the top.
INSTANTIATE_TEST_SUITE_P(
    Sums, ProfileStoreAddIntTest,
    ::testing::Values(AddIntCase{"absent key starts at zero", std::nullopt, 5, 5},
                      AddIntCase{"spend part of a balance", 10, -3, 7},
                      AddIntCase{"reach the top exactly", kMax - 1, 1, kMax},
                      AddIntCase{"one past the top", kMax, 1, kMax}, AddIntCase{"one below the bottom", kMin, -1, kMin},
                      AddIntCase{"delta beyond 32 bits, sum in range", -10, std::int64_t{kMax} + 5, kMax - 5},
                      AddIntCase{"largest 64-bit delta", 0, kHuge, kMax},
                      AddIntCase{"smallest 64-bit delta", 0, kHugeNegative, kMin},
                      AddIntCase{"largest delta from the bottom", kMin, kHuge, kMax},
                      AddIntCase{"smallest delta from the top", kMax, kHugeNegative, kMin}),
    test::CaseNamer{});

// ---------------------------------------------------------------------------
// Store files on disk, in a folder of their own per test.

class ProfileStoreFileTest : public ::testing::Test {
 protected:
  // Removing the folder first clears what an interrupted run may have left. The log is global to
  // the process, so it is emptied to keep lines of earlier tests out of the `contains` checks.
  void SetUp() override {
    dir_ = test::scratch_path_for_this_test("store");
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    Log::global().clear_history();
  }
  void TearDown() override { fs::remove_all(dir_); }

 public:
  // The bytes of a real, cleanly closed store of several pages holding money = 999.
  [[nodiscard]] std::string real_store_bytes() const {
    // A folder of its own lets the database and its side files be removed together afterwards, so
    // the caller finds `dir_` as it was. The store has to create that folder itself.
    const fs::path scratch = dir_ / "scratch" / "profile.db";
    {
      ProfileStore store(scratch);
      store.set_int("money", 999);
      for (int i = 0; i < 400; ++i) {
        // 400 values of 100 bytes fill more than nine pages of 4096 bytes, enough for the damage
        // cases to cut the file in half or spoil a page in the middle.
        store.set_string("note/" + std::to_string(i), std::string(100, static_cast<char>('a' + i % 26)));
      }
    }
    // The store was closed by the scope above, so its log has been folded in and the file's bytes
    // are complete by themselves.
    std::string bytes = read_bytes(scratch);
    fs::remove_all(scratch.parent_path());
    return bytes;
  }

 protected:
  fs::path dir_;
};

// How a writer process ends: it writes `writes` times, then closes normally or is
// SIGKILLed the moment its last write returns.
struct WriterCase {
  std::string_view name;
  int writes;
  bool killed;
};
TR_PRINT_CASE_BY_NAME(WriterCase)

class ProfileStoreWriterTest : public ProfileStoreFileTest, public ::testing::WithParamInterface<WriterCase> {};

// Every value the writer wrote must be there when the next process opens the file.
TEST_P(ProfileStoreWriterTest, writtenValuesSurviveTheWriterEnding) {
  const WriterCase& c = GetParam();
  constexpr int kSlots = 50;
  const fs::path path = dir_ / "profile.db";

  // The writer needs a process of its own, because SIGKILL ends it without running destructors and
  // would take the test down with it.
  const pid_t child = ::fork();
  ASSERT_NE(child, -1);
  // The child leaves through `_exit`, so it runs none of the exit handlers it inherited from the
  // test program. `_exit` skips destructors as well, which is why the store sits in an inner scope
  // that closes it first. Status 2 tells the parent that the store didn't open the requested file.
  if (child == 0) {
    {
      ProfileStore store(path);
      if (store.file() != path) {
        ::_exit(2);
      }
      for (int i = 0; i < c.writes; ++i) {
        // The slots are overwritten in turn, so a reader can tell a lost late write from the older
        // value beneath it. `run/total` is the last write of each round and therefore the last one
        // before the end.
        store.set_string("slot/" + std::to_string(i % kSlots), "write " + std::to_string(i));
        store.set_int("run/total", i + 1);
      }
      // The store gets no chance to flush or close here. What the reader finds later had left the
      // process's private memory by the time the last `set_int` returned.
      if (c.killed) {
        ::raise(SIGKILL);
      }
    }
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  if (c.killed) {
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGKILL);
  } else {
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    // Closing folded the log into the file.
    const fs::path wal = with_suffix(path, "-wal");
    // SQLite may delete the log on closing or leave it empty, and either will do.
    EXPECT_TRUE(!fs::exists(wal) || fs::file_size(wal) == 0);
  }

  const ProfileStore store(path);
  EXPECT_EQ(store.file(), path);
  EXPECT_TRUE(store.recovered_file().empty());
  EXPECT_EQ(store.get_int("run/total"), c.writes);
  // With a single write only slot 0 exists, hence the smaller of the two counts.
  for (int slot = 0; slot < std::min(kSlots, c.writes); ++slot) {
    // The last round that hit this slot. With 5000 writes, slot 7 gives 7 + 50 × (4992 / 50) = 7 +
    // 50 × 99 = 4957; the next hit would be 5007, past the end.
    const int last = slot + kSlots * ((c.writes - 1 - slot) / kSlots);
    EXPECT_EQ(store.get_string("slot/" + std::to_string(slot)), "write " + std::to_string(last)) << "slot " << slot;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Endings, ProfileStoreWriterTest,
    ::testing::Values(WriterCase{"one write, then killed", 1, true},
                      WriterCase{"writes past several background checkpoints, then killed", 5000, true},
                      WriterCase{"writes past several background checkpoints, then closed", 5000, false}),
    test::CaseNamer{});

TEST_F(ProfileStoreFileTest, checkpointLeavesEverythingInTheFileItself) {
  const fs::path path = dir_ / "profile.db";
  const fs::path copy = dir_ / "copy.db";
  {
    ProfileStore store(path);
    for (int i = 0; i < 300; ++i) {
      store.set_int("key/" + std::to_string(i), i);
    }
    store.set_string("name", "Ada");
    // The copy is made while the store is still open, so it is the checkpoint that has to bring
    // the values into the file and not the closing of the store.
    store.checkpoint();
    // The database file alone, without its log, must hold every value.
    fs::copy_file(path, copy);
  }
  const ProfileStore store(copy);
  // An empty path means the copy was accepted as it is and nothing had to be moved aside.
  EXPECT_TRUE(store.recovered_file().empty());
  EXPECT_EQ(store.get_string("name"), "Ada");
  for (int i = 0; i < 300; ++i) {
    EXPECT_EQ(store.get_int("key/" + std::to_string(i)), i) << "key " << i;
  }
}

// The bytes a damaged profile file holds, made in the test's fixture.
// A checkpoint asks the committer to commit at once; the request must end with the
// checkpoint, or the committer finds it still standing at every wake and never rests
// (a whole core spent on an idle menu), whether the checkpoint found writes waiting
// or none.
TEST_F(ProfileStoreFileTest, aCheckpointLeavesNoRequestStandingForTheCommitter) {
  ProfileStore store(dir_ / "profile.db");
  store.checkpoint();
  EXPECT_FALSE(store.commit_requested()) << "after a checkpoint with nothing to commit";
  for (int i = 0; i < 50; ++i) {
    store.set_int("key/" + std::to_string(i), i);
  }
  store.checkpoint();
  EXPECT_FALSE(store.commit_requested()) << "after a checkpoint that committed writes";
  // A write after two checkpoints shows that clearing the request doesn't stop later work from
  // being taken.
  store.set_int("after", 1);
  store.checkpoint();
  EXPECT_EQ(store.get_int("after"), 1);
  EXPECT_FALSE(store.commit_requested());
}

// The bytes come from a function and not from a stored string, because the database cases need the
// fixture's folder to build a real store and the list of cases is made before a fixture exists.
struct DamageCase {
  std::string_view name;
  std::string (*bytes)(const ProfileStoreFileTest& fixture);
};
TR_PRINT_CASE_BY_NAME(DamageCase)

class ProfileStoreDamageTest : public ProfileStoreFileTest, public ::testing::WithParamInterface<DamageCase> {};

TEST_P(ProfileStoreDamageTest, damagedFileIsMovedAsideAndAFreshStoreStarts) {
  const DamageCase& c = GetParam();
  const fs::path path = dir_ / "profile.db";
  const fs::path moved = with_suffix(path, ".corrupt-1");
  const std::string damaged = c.bytes(*this);
  write_bytes(path, damaged);
  // Cleared again after the bytes are made, since that may open a store too; the line looked for
  // below must come from opening the damaged file.
  Log::global().clear_history();
  {
    ProfileStore store(path);
    EXPECT_EQ(store.file(), path);
    EXPECT_EQ(store.recovered_file(), moved);
    EXPECT_EQ(read_bytes(moved), damaged) << "the damaged file is kept exactly as found";
    EXPECT_TRUE(Log::global().contains(moved.string()));
    EXPECT_EQ(store.get_int("money"), 0);
    // 250 differs from the 999 in the damaged inputs, so the value read after reopening must have
    // been written to the fresh file.
    store.set_int("money", 250);
  }
  const ProfileStore reopened(path);
  // The second opening finds a sound file. Another recovery here would mean that the fresh store
  // was itself taken for damaged.
  EXPECT_TRUE(reopened.recovered_file().empty());
  EXPECT_EQ(reopened.get_int("money"), 250);
}

INSTANTIATE_TEST_SUITE_P(Files, ProfileStoreDamageTest,
                         ::testing::Values(DamageCase{"random bytes",
                                                      [](const ProfileStoreFileTest& /*fixture*/) {
                                                        // The fixed seed gives the same bytes on every run,
                                                        // so a failure can be repeated.
                                                        std::mt19937 random(1234);
                                                        std::string bytes(8192, '\0');
                                                        std::generate(bytes.begin(), bytes.end(), [&] {
                                                          return static_cast<char>(random() & 0xffU);
                                                        });
                                                        return bytes;
                                                      }},
                                           DamageCase{"text file",
                                                      [](const ProfileStoreFileTest& /*fixture*/) {
                                                        return std::string("money=999\nname=Ada\n");
                                                      }},
                                           DamageCase{"truncated database",
                                                      [](const ProfileStoreFileTest& fixture) {
                                                        std::string bytes = fixture.real_store_bytes();
                                                        // The start of the file survives the cut, so it
                                                        // still looks like a database at first sight and the
                                                        // loss shows further in.
                                                        bytes.resize(bytes.size() / 2);
                                                        return bytes;
                                                      }},
                                           DamageCase{"database with a page overwritten",
                                                      [](const ProfileStoreFileTest& fixture) {
                                                        std::string bytes = fixture.real_store_bytes();
                                                        constexpr std::size_t kPage = 4096;
                                                        EXPECT_GT(bytes.size(), 4 * kPage);
                                                        // Pages 0 and 1 stay whole and the third is filled
                                                        // with 0xFF. The size check above makes sure that
                                                        // the fill stays inside the string.
                                                        std::fill_n(bytes.begin() + 2 * kPage, kPage, '\xff');
                                                        return bytes;
                                                      }}),
                         test::CaseNamer{});

TEST_F(ProfileStoreFileTest, recoveryNeverOverwritesEarlierCopies) {
  const fs::path path = dir_ / "profile.db";
  // Number 1 is taken by a database and number 2 by nothing but a log. Both count as taken, so the
  // next free number is 3; using 2 would pair the new copy with a log that belongs to another
  // file.
  write_bytes(with_suffix(path, ".corrupt-1"), "first");
  write_bytes(with_suffix(path, ".corrupt-2-wal"), "second's log");
  write_bytes(path, "not a database");
  write_bytes(with_suffix(path, "-wal"), "log of the damaged file");

  const ProfileStore store(path);
  const fs::path moved = with_suffix(path, ".corrupt-3");
  EXPECT_EQ(store.recovered_file(), moved);
  EXPECT_EQ(read_bytes(moved), "not a database");
  // The log moves along under the matching name. Left behind, it would lie beside the fresh
  // database and the moved copy would lack its latest writes.
  EXPECT_EQ(read_bytes(with_suffix(moved, "-wal")), "log of the damaged file");
  EXPECT_EQ(read_bytes(with_suffix(path, ".corrupt-1")), "first");
  EXPECT_EQ(read_bytes(with_suffix(path, ".corrupt-2-wal")), "second's log");
  EXPECT_FALSE(fs::exists(with_suffix(path, ".corrupt-2")));
}

// SQLite reads a zero-length file as an empty database, and a crash right after the
// store was first created can leave one whose log holds the data: it is kept.
TEST_F(ProfileStoreFileTest, zeroLengthFileIsAnEmptyStore) {
  const fs::path path = dir_ / "profile.db";
  write_bytes(path, "");
  {
    ProfileStore store(path);
    EXPECT_EQ(store.file(), path);
    EXPECT_TRUE(store.recovered_file().empty());
    EXPECT_FALSE(fs::exists(with_suffix(path, ".corrupt-1")));
    // An empty file isn't damage, so it causes neither a copy nor an error line.
    EXPECT_FALSE(Log::global().contains("error:"));
    store.set_int("money", 12);
  }
  const ProfileStore reopened(path);
  EXPECT_EQ(reopened.get_int("money"), 12);
}

TEST_F(ProfileStoreFileTest, integerOutsideThe32BitRangeReadsTheNearestLimit) {
  const fs::path path = dir_ / "profile.db";
  { const ProfileStore create(path); }
  {
    // Another tool wrote values the game never would.
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &raw), SQLITE_OK);
    // Owns the connection, so it is closed at the end of this scope, before the store opens the
    // file, and also when the assertion below returns early.
    const std::unique_ptr<sqlite3, decltype(&sqlite3_close)> db(raw, &sqlite3_close);
    // 1099511627776 is 2 to the power of 40, well outside 32 bits. The keys are cast to BLOB
    // because SQLite doesn't treat a text and a blob with the same bytes as equal, so a plain text
    // key would not be found by the store.
    ASSERT_EQ(sqlite3_exec(db.get(),
                           "INSERT INTO prefs(key, value) VALUES"
                           " (CAST('money' AS BLOB), 1099511627776),"
                           " (CAST('debt' AS BLOB), -1099511627776),"
                           " (CAST('ratio' AS BLOB), 2.5)",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
  }
  const ProfileStore store(path);
  EXPECT_EQ(store.get_int("money"), kMax);
  EXPECT_EQ(store.get_int("debt"), kMin);
  EXPECT_TRUE(Log::global().contains("outside the 32-bit range"));
  // A fractional number is neither of the two kinds, so both readers give their default; it isn't
  // cut down to 2.
  EXPECT_EQ(store.get_int("ratio"), 0);
  EXPECT_EQ(store.get_string("ratio"), "");
}

// What stands where the profile should go; `prepare` puts it in the folder and gives
// the profile's path.
struct BlockedPathCase {
  std::string_view name;
  fs::path (*prepare)(const fs::path& dir);
};
TR_PRINT_CASE_BY_NAME(BlockedPathCase)

class ProfileStoreUnopenableTest : public ProfileStoreFileTest,
                                   public ::testing::WithParamInterface<BlockedPathCase> {};

TEST_P(ProfileStoreUnopenableTest, unopenablePathFallsBackToMemory) {
  const BlockedPathCase& c = GetParam();
  const fs::path& dir = dir_;
  const fs::path path = c.prepare(dir);
  Log::global().clear_history();

  ProfileStore store(path);
  // The reported name is how a caller can tell that nothing will reach the disk, as the reads and
  // writes below work just the same.
  EXPECT_EQ(store.file(), ":memory:");
  EXPECT_TRUE(store.recovered_file().empty());
  EXPECT_TRUE(Log::global().contains("cannot open " + path.string()));
  store.set_int("money", 5);
  EXPECT_EQ(store.get_int("money"), 5);
  // There is no file to bring up to date, yet the call must still return.
  store.checkpoint();
  // Whatever was in the way is left alone.
  EXPECT_FALSE(fs::exists(with_suffix(path, ".corrupt-1")));
  // One entry is what `prepare` put there, the blocking file or the folder. A second would be
  // something the store left behind on its way to memory.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
}

INSTANTIATE_TEST_SUITE_P(Paths, ProfileStoreUnopenableTest,
                         ::testing::Values(BlockedPathCase{"parent folder is a file",
                                                           [](const fs::path& dir) {
                                                             // With a plain file as parent, the profile can be
                                                             // neither opened nor created, nor can the missing
                                                             // folder be made.
                                                             write_bytes(dir / "blocker", "x");
                                                             return dir / "blocker" / "profile.db";
                                                           }},
                                           BlockedPathCase{"path is a folder",
                                                           [](const fs::path& dir) {
                                                             // A folder can't be opened as a database, but it
                                                             // isn't a damaged profile either and must not be
                                                             // renamed like one.
                                                             fs::create_directories(dir / "profile.db");
                                                             return dir / "profile.db";
                                                           }}),
                         test::CaseNamer{});

// What keeps a profile from being written (and how to undo it), and whether it works
// through file permissions, which hold no one back who runs as root.
struct UnwritableCase {
  std::string_view name;
  void (*block)(const fs::path& path);
  void (*unblock)(const fs::path& path);
  bool needs_permissions;
};
TR_PRINT_CASE_BY_NAME(UnwritableCase)

class ProfileStoreUnwritableTest : public ProfileStoreFileTest, public ::testing::WithParamInterface<UnwritableCase> {};

// A profile that cannot be written is still read: the player keeps their progress on
// screen for the session, told that it will not be saved, and the file is left as it
// was.
TEST_P(ProfileStoreUnwritableTest, aProfileThatCannotBeWrittenIsReadIntoMemoryWithANotice) {
  const UnwritableCase& c = GetParam();
  // Root may write regardless of permission bits, so the store would open normally and the
  // expectations below would fail for no fault of its own.
  if (c.needs_permissions && ::geteuid() == 0) {
    GTEST_SKIP() << "file permissions hold no one back who runs as root";
  }
  const fs::path path = dir_ / "profile.db";
  {
    ProfileStore store(path);
    store.set_int("money", 250);
    store.set_string("name", "Ada");
  }
  // Between here and `unblock` the checks are EXPECTs, which carry on after a failure. An ASSERT
  // would return early and leave a folder that TearDown may be unable to clear.
  c.block(path);
  Log::global().clear_history();
  {
    ProfileStore store(path);
    EXPECT_EQ(store.file(), ":memory:");
    EXPECT_EQ(store.get_int("money"), 250);
    EXPECT_EQ(store.get_string("name"), "Ada");
    EXPECT_NE(store.notice().find("Progress will not be saved"), std::string::npos) << store.notice();
    // The count is of the two keys written above, `money` and `name`.
    EXPECT_TRUE(Log::global().contains("its 2 values are read"));
    // This write goes to memory alone; the 250 found after reopening shows that it didn't reach
    // the file.
    store.set_int("money", 1);
  }
  c.unblock(path);
  const ProfileStore reopened(path);
  EXPECT_EQ(reopened.get_int("money"), 250);
  EXPECT_EQ(reopened.notice(), "");
}

INSTANTIATE_TEST_SUITE_P(
    Blocks, ProfileStoreUnwritableTest,
    ::testing::Values(UnwritableCase{"a folder where its log goes",
                                     [](const fs::path& path) { fs::create_directories(with_suffix(path, "-wal")); },
                                     [](const fs::path& path) { fs::remove_all(with_suffix(path, "-wal")); }, false},
                      UnwritableCase{"a read-only folder",
                                     [](const fs::path& path) {
                                       // Read and execute let the folder be listed and its files
                                       // be opened, but no new file, such as a log, can be created
                                       // in it. The profile itself is then made read-only as well.
                                       fs::permissions(path.parent_path(),
                                                       fs::perms::owner_read | fs::perms::owner_exec);
                                       fs::permissions(path, fs::perms::owner_read);
                                     },
                                     [](const fs::path& path) {
                                       fs::permissions(path.parent_path(), fs::perms::owner_all);
                                       fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write);
                                     },
                                     true}),
    test::CaseNamer{});

// What can still be read of a damaged profile is carried into the fresh one.
TEST_F(ProfileStoreFileTest, theReadableRowsOfADamagedProfileAreCopiedIntoTheFreshOne) {
  const fs::path path = dir_ / "profile.db";
  constexpr int kKeys = 2000;
  {
    ProfileStore store(path);
    for (int i = 0; i < kKeys; ++i) {
      // Starting at 10000 gives every key five digits, so key order and numeric order agree. The
      // values are never empty, which lets the count below take an empty string for a lost row.
      store.set_string("key/" + std::to_string(10000 + i), std::string(40, 'v'));
    }
  }
  std::string bytes = read_bytes(path);
  constexpr std::size_t kPage = 4096;
  // Guards the offset below and makes sure the rows are spread over many pages, so that spoiling
  // one page leaves others to read.
  ASSERT_GT(bytes.size(), 20 * kPage);
  // A leaf page near the end of the file: the rows before it in key order stay readable.
  std::fill_n(bytes.begin() + static_cast<std::ptrdiff_t>(bytes.size() - 2 * kPage), kPage, '\xff');
  // The fill started two pages before the end and covers one of them, so the last page and the
  // file's length are unchanged.
  write_bytes(path, bytes);
  ProfileStore store(path);
  ASSERT_EQ(store.recovered_file(), with_suffix(path, ".corrupt-1"));
  EXPECT_NE(store.notice().find("profile.db.corrupt-1"), std::string::npos) << store.notice();
  int kept = 0;
  for (int i = 0; i < kKeys; ++i) {
    kept += store.get_string("key/" + std::to_string(10000 + i)).empty() ? 0 : 1;
  }
  // How many rows survive depends on the page layout, so the test asks for some but not all: none
  // would mean that nothing was copied, all that the damage hit no row.
  EXPECT_GT(kept, 0);
  EXPECT_LT(kept, kKeys);
  // The logged number has to match the rows counted in the fresh store, not merely the rows the
  // copy tried.
  EXPECT_TRUE(Log::global().contains("copied " + std::to_string(kept) + " values that could still be read"));
}

}  // namespace
}  // namespace tr
