#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include "platform/core/KeyValueStore.h"
#include "platform/core/MemoryStore.h"  // tr::saturating_add, shared with the memory store
#include "platform/store/PendingWrites.h"

struct sqlite3;
struct sqlite3_stmt;

namespace tr {

// The player's profile: every value that outlives a run, kept in one SQLite file.
//
// Keys are byte strings compared exactly (case-sensitive, may be empty or hold any
// byte); each key holds either a 32-bit integer or a string, and writing one kind
// replaces the other. Reading the wrong kind, or an absent key, gives 0 or "".
//
// Durability: a write is safe against the game crashing or being killed the moment
// the call returns. It is copied into a memory-mapped ring beside the store
// (`<name>-pending`, see PendingWrites): the pages belong to the operating system's
// file cache, so they outlive the process. A committer thread then writes the ring's
// records into the database in batches (write-ahead-log mode, synchronous=NORMAL) and
// marks them applied; the next open replays whatever a killed session had not yet
// applied. A power cut or OS crash may lose the last few writes; the database file
// itself stays consistent (SQLite's syncs at checkpoints are kept).
//
// Frame cost: a write updates the in-memory copy of the profile that reads are served
// from and copies one record into the ring: no system call, no lock shared with
// SQLite, no wait for a disk. Every SQLite commit, log rewind and checkpoint (with
// their syncs) runs on the committer thread, which also folds the log back into the
// file once it passes kCheckpointPages pages; being the only writer, its checkpoint
// always completes, so the log stays bounded even under an unbroken stream of writes.
// Only when the ring is full (the committer far behind) does a write wait for room.
//
// Bad files: a store file that is not a database, is truncated or fails SQLite's
// integrity check is renamed aside (`<name>.corrupt-N`, with its -wal/-shm) and a
// fresh store starts at the same path, with every row that could still be read from
// the damaged one. A zero-length file is an empty store, not damage (a crash just
// after the file was created can leave one, with its data in the log). A path that
// cannot be opened for writing (a read-only file or folder, a full disk) leaves the
// session on an in-memory store that starts with what the file holds. notice() then
// says what the player should be told. An integer beyond 32 bits, which only another tool could have written,
// reads as the nearest limit. All of these are logged; none throws.
//
// Threading: get/set/add/entries/checkpoint are called from one thread (the frame
// thread).
class ProfileStore final : public KeyValueStore {
 public:
  // Log size, in pages, past which the committer folds the log into the file.
  static constexpr int kCheckpointPages = 256;
  // Writes the committer applies in one transaction at most.
  static constexpr std::size_t kBatchWrites = 4096;

  // Opens the store file, creating it and its parent folder when missing. The path
  // ":memory:" opens an in-memory store.
  explicit ProfileStore(std::filesystem::path file);
  // Lets the committer apply every write, folds the log into the file and closes it.
  ~ProfileStore() override;

  ProfileStore(const ProfileStore&) = delete;
  ProfileStore& operator=(const ProfileStore&) = delete;
  ProfileStore(ProfileStore&&) = delete;
  ProfileStore& operator=(ProfileStore&&) = delete;

  [[nodiscard]] std::int32_t get_int(std::string_view key) const override;
  void set_int(std::string_view key, std::int32_t value) override;
  [[nodiscard]] std::string get_string(std::string_view key) const override;
  void set_string(std::string_view key, std::string_view value) override;
  // Reads (absent = 0), adds delta saturating at the 32-bit limits, writes back and
  // returns the new value.
  std::int32_t add_int(std::string_view key, std::int64_t delta) override;
  // Integers beyond 32 bits read as the nearest limit, as get_int reads them.
  [[nodiscard]] std::vector<StoreEntry> entries() const override;
  // Commits every write made so far, folds the whole log into the file and starts the
  // log afresh. Blocks for the duration (milliseconds: it syncs): call it at scene
  // changes and exit, not mid-drive.
  void checkpoint() override;

  // The file in use: the path given, or ":memory:" when the session fell back to an
  // in-memory store.
  [[nodiscard]] const std::filesystem::path& file() const { return file_; }
  // Where a corrupt file found at open was moved to (empty when none).
  [[nodiscard]] const std::filesystem::path& recovered_file() const { return recovered_file_; }
  // Empty, or what the player is to be told about their profile this run: that
  // progress will not be saved (the file cannot be written; what it holds was read
  // into memory), or that it was damaged and set aside (what could still be read was
  // copied into the fresh one).
  [[nodiscard]] const std::string& notice() const { return notice_; }
  // Whether the committer has been asked to commit at once and not yet answered. A
  // caller waiting for the ring to drain (or for room in it) asks; the committer's next
  // pass answers, and a wait for the ring to drain ends its own request. Left standing,
  // it would keep the committer from ever resting.
  [[nodiscard]] bool commit_requested() const;

 private:
  struct CloseDatabase {
    void operator()(sqlite3* db) const;
  };
  struct FinalizeStatement {
    void operator()(sqlite3_stmt* statement) const;
  };
  using Database = std::unique_ptr<sqlite3, CloseDatabase>;
  using Statement = std::unique_ptr<sqlite3_stmt, FinalizeStatement>;

  enum class OpenOutcome { Opened, UnusableFile, CannotOpen };
  struct OpenResult {
    OpenOutcome outcome;
    std::string reason;
  };

  // A value as the file holds it: the game writes 32-bit integers and strings, but
  // another tool may have left a wider integer or another type there.
  struct Value {
    enum class Kind { Integer, Text, Other } kind = Kind::Other;
    std::int64_t number = 0;
    std::string text;  // also what entries() shows for Other
  };

  [[nodiscard]] OpenResult open_file();
  [[nodiscard]] OpenResult prepare_statements();
  void open_memory();
  void close();
  [[nodiscard]] bool move_aside(const std::string& reason);
  // Copies every row that can be read from the store file `source` into this store;
  // the number copied.
  int copy_rows_from(const std::filesystem::path& source);
  // Applies what a killed session left in the pending-writes file and opens the ring
  // afresh; false when it cannot be made (writes then commit on the caller's thread).
  bool open_pending();
  void load_cache();
  void start_committer();
  void run_committer();
  // Commits the ring's published records in one transaction (under db_mutex_).
  void commit_batch();
  // Waits until the committer has applied every record appended so far.
  void wait_until_applied();
  // Upserts one value on db_ (the caller holds db_mutex_ or is the only user).
  [[nodiscard]] bool upsert(std::string_view key, bool is_integer, std::int32_t number, std::string_view text);
  void write(std::string_view key, bool is_integer, std::int32_t number, std::string_view text);
  static int on_wal_commit(void* self, sqlite3* db, const char* schema, int pages);

  std::filesystem::path file_;
  std::filesystem::path recovered_file_;
  std::string notice_;

  // What reads are served from: every row of the store, kept by the frame thread.
  std::map<std::string, Value, std::less<>> cache_;

  // The connection; the statements must go before it, hence declared after. Used by
  // the frame thread until the committer starts, then by the committer, and by
  // checkpoint() and the destructor, always under db_mutex_.
  Database db_;
  Statement select_;
  Statement upsert_;
  std::mutex db_mutex_;

  PendingWrites pending_;
  std::thread committer_;
  mutable std::mutex wake_mutex_;
  std::condition_variable wake_;     // the committer: drain now, or stop
  std::condition_variable applied_;  // the frame thread: room in the ring
  bool stopping_ = false;            // guarded by wake_mutex_
  bool commit_now_ = false;          // someone waits for the ring to drain; guarded by wake_mutex_
  std::atomic<int> log_pages_{0};    // the log's size after the latest commit
};

}  // namespace tr
