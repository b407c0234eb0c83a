#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include "platform/core/KeyValueStore.h"
#include "platform/core/MemoryStore.h"  // tr::saturating_add, shared with the memory store

struct sqlite3;
struct sqlite3_stmt;

namespace tr {

// The player's profile: every value that outlives a run, kept in one SQLite file.
//
// Keys are byte strings compared exactly (case-sensitive, may be empty or hold any
// byte); each key holds either a 32-bit integer or a string, and writing one kind
// replaces the other. Reading the wrong kind, or an absent key, gives 0 or "".
//
// Durability: every write is its own transaction in write-ahead-log mode with
// synchronous=NORMAL, so a value is safe against the game crashing or being killed
// the moment the call returns. A power cut or OS crash may lose the last few commits
// (the log is not synced on each commit); the file itself stays consistent.
//
// Frame cost: a write only appends to the log. Folding the log back into the file is
// done by a worker thread with its own connection, woken once the log has grown past
// about kCheckpointPages pages, and by checkpoint() at quiet moments and at close.
// The worker also makes the commit that moves the log back to its start, since SQLite
// syncs the log file in that commit. A checkpoint only completes if no write overlaps
// it: at the game's write rate (a few per frame) that is the next gap, but an unbroken
// stream of writes keeps the log growing until checkpoint() truncates it.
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
// Threading: get/set/add/checkpoint are called from one thread (the frame thread).
class ProfileStore final : public KeyValueStore {
 public:
  // Log size, in pages, at which the worker is asked to checkpoint.
  static constexpr int kCheckpointPages = 1000;

  // Opens the store file, creating it and its parent folder when missing. The path
  // ":memory:" opens an in-memory store.
  explicit ProfileStore(std::filesystem::path file);
  // Stops the checkpoint worker, folds the log into the file and closes it.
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
  // Folds the whole log into the file now and starts the log afresh. Blocks for the
  // duration (milliseconds: it syncs): call it at scene changes and exit, not mid-drive.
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

  [[nodiscard]] OpenResult open_file();
  [[nodiscard]] OpenResult prepare_statements();
  void open_memory();
  void close();
  [[nodiscard]] bool move_aside(const std::string& reason);
  // Copies every row that can be read from the store file `source` into this store;
  // the number copied.
  int copy_rows_from(const std::filesystem::path& source);
  void start_worker();
  void run_worker();
  [[nodiscard]] int fold_log_in_background();
  static int on_wal_commit(void* self, sqlite3* db, const char* schema, int pages);

  // Calls `bind` for the value parameter, then runs the upsert for `key`.
  template <class Bind>
  void write(std::string_view key, std::string_view kind, Bind bind);

  std::filesystem::path file_;
  std::filesystem::path recovered_file_;
  std::string notice_;

  // Frame-thread connection; the statements must go before it, hence declared after.
  Database db_;
  Statement select_;
  Statement upsert_;

  // Checkpoint worker. It touches only worker_db_; checkpoint_mutex_ keeps its
  // checkpoints and checkpoint()'s from overlapping (a second checkpointer would just
  // get SQLITE_BUSY).
  Database worker_db_;
  std::thread worker_;
  std::mutex wake_mutex_;
  std::condition_variable wake_;
  bool stopping_ = false;                       // guarded by wake_mutex_
  std::atomic<bool> checkpoint_wanted_{false};  // set by the commit hook, cleared by the worker
  std::atomic<int> log_frames_{0};              // log size after the game's latest commit
  std::mutex checkpoint_mutex_;
};

}  // namespace tr
