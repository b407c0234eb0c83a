#include "platform/store/ProfileStore.h"

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <limits>
#include <system_error>
#include <utility>

#include "platform/core/ErrorReport.h"
#include "platform/core/Log.h"

namespace tr {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kMemoryPath = ":memory:";

// How long the frame thread waits for another connection's write before giving up.
constexpr auto kShortNap = std::chrono::microseconds(20);
constexpr int kShortNaps = 100;
constexpr int kLongNaps = 1000;  // of a millisecond each

// How often the committer looks for new writes when it is not told to: every 2 ms
// while writes keep coming, backing off to every 64 ms once the ring has stayed empty,
// so an idle game does not wake a thread 500 times a second. The first write after a
// quiet spell waits at most one long poll for its commit; it is safe in the ring meanwhile.
constexpr auto kCommitterPoll = std::chrono::milliseconds(2);
constexpr auto kCommitterIdlePoll = std::chrono::milliseconds(64);

// Earlier copies are never overwritten; past this many the file is left in place.
constexpr int kMaxRecoveredCopies = 1000;

// One table for both kinds. `key` is a BLOB so any byte sequence is a distinct key
// (no text conversion, no collation); `value` has no declared type so an integer
// stays an integer and a string stays text.
constexpr const char* kCreateTable =
    "CREATE TABLE IF NOT EXISTS prefs(key BLOB PRIMARY KEY NOT NULL, value NOT NULL) WITHOUT ROWID";
constexpr const char* kSelect = "SELECT value FROM prefs WHERE key = ?1";
constexpr const char* kUpsert =
    "INSERT INTO prefs(key, value) VALUES(?1, ?2) ON CONFLICT(key) DO UPDATE SET value = excluded.value";

using ScopedStatement = std::unique_ptr<sqlite3_stmt, decltype(&sqlite3_finalize)>;

// sqlite3_bind_* treat a null pointer as SQL NULL; an empty view may carry one.
const char* data_of(std::string_view text) { return text.data() != nullptr ? text.data() : ""; }

[[nodiscard]] bool is_damage(int rc) {
  const int primary = rc & 0xff;
  return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

[[nodiscard]] std::string error_text(sqlite3* db, int rc) {
  return db != nullptr ? std::string(sqlite3_errmsg(db)) : std::string(sqlite3_errstr(rc));
}

// A key as it appears in log lines: quoted, control bytes escaped, long keys cut.
[[nodiscard]] std::string printable(std::string_view key) {
  constexpr std::size_t kMaxShown = 80;
  constexpr std::string_view kHex = "0123456789abcdef";
  std::string out = "'";
  for (std::size_t i = 0; i < key.size() && i < kMaxShown; ++i) {
    const auto byte = static_cast<unsigned char>(key[i]);
    if (byte < 0x20 || byte == 0x7f || byte == '\\' || byte == '\'') {
      out += "\\x";
      out += kHex[byte >> 4U];
      out += kHex[byte & 0xfU];
    } else {
      out += static_cast<char>(byte);
    }
  }
  if (key.size() > kMaxShown) {
    out += "...";
  }
  out += "'";
  return out;
}

// Runs `sql` and stores the first column of its first row in `first` ("" when no row).
[[nodiscard]] int query_first(sqlite3* db, const char* sql, std::string& first) {
  first.clear();
  sqlite3_stmt* raw = nullptr;
  const int prepared = sqlite3_prepare_v2(db, sql, -1, &raw, nullptr);
  ScopedStatement statement(raw, &sqlite3_finalize);
  if (prepared != SQLITE_OK) {
    return prepared;
  }
  const int rc = sqlite3_step(statement.get());
  if (rc == SQLITE_ROW) {
    if (const unsigned char* text = sqlite3_column_text(statement.get(), 0); text != nullptr) {
      first.assign(reinterpret_cast<const char*>(text),
                   static_cast<std::size_t>(sqlite3_column_bytes(statement.get(), 0)));
    }
    return SQLITE_OK;
  }
  return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

// Resets and unbinds a cached statement when a call is done with it, so no call
// leaves a read transaction open (it would hold back checkpoints) or the statement
// pointing into the caller's key and value memory (bound without copying).
class StatementUse {
 public:
  explicit StatementUse(sqlite3_stmt* statement) : statement_(statement) {}
  ~StatementUse() {
    sqlite3_reset(statement_);
    sqlite3_clear_bindings(statement_);
  }
  StatementUse(const StatementUse&) = delete;
  StatementUse& operator=(const StatementUse&) = delete;

 private:
  sqlite3_stmt* statement_;
};

// Busy handler of the store's connection, which is normally the file's only one: it
// meets another writer only when another process holds the file, and retries in
// short naps first, then in millisecond steps for about a second.
int wait_for_other_writer(void* /*unused*/, int attempt) {
  if (attempt < kShortNaps) {
    std::this_thread::sleep_for(kShortNap);
    return 1;
  }
  if (attempt < kShortNaps + kLongNaps) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return 1;
  }
  return 0;
}

// Switching a file to write-ahead logging takes it exclusively. When another process
// is writing to it at that moment (a game starting on the same fresh folder), SQLite
// answers busy at once, without the busy handler, since waiting while holding a read
// lock could deadlock; the switch is retried here after the lock is dropped, for up
// to about two seconds.
[[nodiscard]] int switch_to_wal(sqlite3* db, std::string& mode) {
  constexpr int kAttempts = 200;
  int rc = SQLITE_BUSY;
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    rc = query_first(db, "PRAGMA journal_mode=WAL", mode);
    if ((rc & 0xff) != SQLITE_BUSY && (rc & 0xff) != SQLITE_LOCKED) {
      return rc;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return rc;
}

[[nodiscard]] int bind_key(sqlite3_stmt* statement, std::string_view key) {
  return sqlite3_bind_blob64(statement, 1, data_of(key), key.size(), SQLITE_STATIC);
}

[[nodiscard]] bool is_taken(const fs::path& path) {
  std::error_code ec;
  // A path whose state cannot be read counts as taken: never risk replacing it.
  return fs::symlink_status(path, ec).type() != fs::file_type::not_found;
}

[[nodiscard]] fs::path with_suffix(fs::path path, std::string_view suffix) {
  path += suffix;
  return path;
}

// Every row of `db`'s table, in key order, integers beyond 32 bits held to the nearest
// limit. Rows read before a failure (a damaged page) are kept in `out`; the result
// is SQLITE_DONE when every row was read.
int read_rows(sqlite3* db, std::vector<StoreEntry>& out) {
  sqlite3_stmt* raw = nullptr;
  int rc = sqlite3_prepare_v2(db, "SELECT key, value FROM prefs ORDER BY key", -1, &raw, nullptr);
  const ScopedStatement statement(raw, &sqlite3_finalize);
  if (rc != SQLITE_OK) {
    return rc;
  }
  constexpr sqlite3_int64 kMin = std::numeric_limits<std::int32_t>::min();
  constexpr sqlite3_int64 kMax = std::numeric_limits<std::int32_t>::max();
  while ((rc = sqlite3_step(statement.get())) == SQLITE_ROW) {
    const auto* key = static_cast<const char*>(sqlite3_column_blob(statement.get(), 0));
    const auto key_bytes = static_cast<std::size_t>(sqlite3_column_bytes(statement.get(), 0));
    StoreEntry entry{key != nullptr ? std::string(key, key_bytes) : std::string(), std::int32_t{0}};
    if (sqlite3_column_type(statement.get(), 1) == SQLITE_INTEGER) {
      entry.value = static_cast<std::int32_t>(std::clamp(sqlite3_column_int64(statement.get(), 1), kMin, kMax));
    } else {
      const unsigned char* text = sqlite3_column_text(statement.get(), 1);
      const auto bytes = static_cast<std::size_t>(sqlite3_column_bytes(statement.get(), 1));
      entry.value = text != nullptr ? std::string(reinterpret_cast<const char*>(text), bytes) : std::string();
    }
    out.push_back(std::move(entry));
  }
  return rc;
}

// `path` as an SQLite file URI (the characters a URI gives a meaning to escaped).
std::string file_uri(const fs::path& path) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string uri = "file:";
  for (const char ch : path.string()) {
    const auto c = static_cast<unsigned char>(ch);
    if (c == '%' || c == '?' || c == '#' || c < 0x20) {
      uri += '%';
      uri += kHex[c >> 4];
      uri += kHex[c & 0x0F];
    } else {
      uri += ch;
    }
  }
  return uri;
}

}  // namespace

void ProfileStore::CloseDatabase::operator()(sqlite3* db) const { sqlite3_close_v2(db); }

void ProfileStore::FinalizeStatement::operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }

ProfileStore::ProfileStore(std::filesystem::path file) : file_(std::move(file)) {
  if (file_ == kMemoryPath) {
    open_memory();
    load_cache();
    return;
  }
  OpenResult result = open_file();
  if (result.outcome == OpenOutcome::UnusableFile) {
    close();
    if (move_aside(result.reason)) {
      result = open_file();
      if (result.outcome == OpenOutcome::Opened) {
        const int copied = copy_rows_from(recovered_file_);
        notice_ = "Your saved progress was damaged and set aside as " + recovered_file_.filename().string() + "; " +
                  std::to_string(copied) + " saved values could still be read";
        report_error("profile store", "copied ", copied, " values that could still be read from ",
                     recovered_file_.string(), " into the fresh profile");
      }
    } else {
      result = {OpenOutcome::CannotOpen, "it is damaged (" + result.reason + ") and could not be moved aside"};
    }
  }
  if (result.outcome == OpenOutcome::Opened) {
    const bool ring = open_pending();
    // Folds in whatever a crashed session left in the log.
    checkpoint();
    load_cache();
    if (ring) {
      start_committer();
    }
    return;
  }
  close();
  const fs::path unwritable = file_;
  file_ = kMemoryPath;
  open_memory();
  // What the file holds is still shown: the player keeps their progress on screen,
  // though nothing of this session reaches the file.
  const int copied = copy_rows_from(unwritable);
  report_error("profile store", "cannot open ", unwritable.string(), " for writing (", result.reason, "); ",
               (copied > 0 ? "its " + std::to_string(copied) + " values are read, and " : std::string()),
               "this session's progress is kept in memory only");
  notice_ = "Progress will not be saved this time: the profile cannot be written (" + result.reason + ")";
  load_cache();
}

int ProfileStore::copy_rows_from(const fs::path& source) {
  std::error_code ec;
  if (!db_ || !fs::is_regular_file(source, ec)) {
    return 0;
  }
  // Read-only and immutable: nothing is written to the source or beside it (its
  // folder may be read-only), and a damaged file's log is not applied.
  sqlite3* raw = nullptr;
  const int opened = sqlite3_open_v2((file_uri(source) + "?immutable=1").c_str(), &raw,
                                     SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX, nullptr);
  const Database source_db(raw);
  if (opened != SQLITE_OK) {
    return 0;
  }
  std::vector<StoreEntry> rows;
  (void)read_rows(source_db.get(), rows);
  for (const StoreEntry& row : rows) {
    if (const auto* number = std::get_if<std::int32_t>(&row.value)) {
      set_int(row.key, *number);
    } else {
      set_string(row.key, std::get<std::string>(row.value));
    }
  }
  return static_cast<int>(rows.size());
}

ProfileStore::~ProfileStore() {
  if (committer_.joinable()) {
    {
      std::lock_guard lock(wake_mutex_);
      stopping_ = true;
    }
    wake_.notify_one();
    // The committer applies every record left before it stops.
    committer_.join();
  }
  if (db_ && file_ != kMemoryPath) {
    std::lock_guard lock(db_mutex_);
    if (const int rc = sqlite3_wal_checkpoint_v2(db_.get(), "main", SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
        rc != SQLITE_OK) {
      report_error("profile store", "final checkpoint of " + file_.string() + " failed: " + error_text(db_.get(), rc));
    } else if (pending_.is_open() && pending_.drained()) {
      // Everything it held is in the file itself now.
      std::error_code ec;
      fs::remove(with_suffix(file_, "-pending"), ec);
    }
  }
  close();
}

ProfileStore::OpenResult ProfileStore::open_file() {
  const fs::path parent = file_.parent_path();
  if (!parent.empty()) {
    std::error_code ec;
    fs::create_directories(parent, ec);
    if (ec) {
      return {OpenOutcome::CannotOpen, "cannot create the folder " + parent.string() + ": " + ec.message()};
    }
  }
  {
    std::error_code ec;
    const fs::file_status status = fs::status(file_, ec);
    if (fs::exists(status) && !fs::is_regular_file(status)) {
      return {OpenOutcome::CannotOpen, "the path is not a regular file"};
    }
  }

  sqlite3* raw = nullptr;
  const int opened =
      sqlite3_open_v2(file_.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
  db_.reset(raw);
  if (opened != SQLITE_OK) {
    return {is_damage(opened) ? OpenOutcome::UnusableFile : OpenOutcome::CannotOpen, error_text(db_.get(), opened)};
  }
  sqlite3* db = db_.get();
  // Until the file is known to be sound, closing must not fold a log into it: a
  // damaged file is moved aside exactly as it was found.
  sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  sqlite3_busy_handler(db, &wait_for_other_writer, nullptr);

  // Read-only checks first: nothing is written to the file before it passes.
  std::string check;
  if (const int rc = query_first(db, "PRAGMA quick_check", check); rc != SQLITE_OK) {
    return {is_damage(rc) ? OpenOutcome::UnusableFile : OpenOutcome::CannotOpen, error_text(db, rc)};
  }
  if (check != "ok") {
    // The check's report spans lines; the log wants one.
    std::replace(check.begin(), check.end(), '\n', ' ');
    return {OpenOutcome::UnusableFile, "integrity check failed: " + check};
  }
  if (sqlite3_db_readonly(db, "main") == 1) {
    return {OpenOutcome::CannotOpen, "the file is read-only"};
  }

  std::string mode;
  if (const int rc = switch_to_wal(db, mode); rc != SQLITE_OK || mode != "wal") {
    return {OpenOutcome::CannotOpen,
            "cannot switch to write-ahead logging: " + (rc != SQLITE_OK ? error_text(db, rc) : "mode stays " + mode)};
  }
  if (const int rc = sqlite3_exec(db, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr); rc != SQLITE_OK) {
    return {OpenOutcome::CannotOpen, error_text(db, rc)};
  }
  // Checkpoints are the worker's job; an automatic one would stall the commit that
  // triggers it for milliseconds.
  sqlite3_wal_autocheckpoint(db, 0);

  OpenResult result = prepare_statements();
  if (result.outcome == OpenOutcome::Opened) {
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
  }
  return result;
}

ProfileStore::OpenResult ProfileStore::prepare_statements() {
  sqlite3* db = db_.get();
  if (const int rc = sqlite3_exec(db, kCreateTable, nullptr, nullptr, nullptr); rc != SQLITE_OK) {
    return {is_damage(rc) ? OpenOutcome::UnusableFile : OpenOutcome::CannotOpen, error_text(db, rc)};
  }
  for (auto [statement, sql] : {std::pair{&select_, kSelect}, std::pair{&upsert_, kUpsert}}) {
    sqlite3_stmt* raw = nullptr;
    const int rc = sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &raw, nullptr);
    statement->reset(raw);
    if (rc != SQLITE_OK) {
      // SQLITE_ERROR here means a `prefs` table of some other shape: not our file.
      const bool foreign = is_damage(rc) || (rc & 0xff) == SQLITE_ERROR;
      return {foreign ? OpenOutcome::UnusableFile : OpenOutcome::CannotOpen,
              "unexpected contents: " + error_text(db, rc)};
    }
  }
  return {OpenOutcome::Opened, {}};
}

void ProfileStore::open_memory() {
  sqlite3* raw = nullptr;
  const int opened = sqlite3_open_v2(std::string(kMemoryPath).c_str(), &raw,
                                     SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
  db_.reset(raw);
  if (opened == SQLITE_OK && prepare_statements().outcome == OpenOutcome::Opened) {
    return;
  }
  report_error("profile store", "cannot create an in-memory store (", error_text(db_.get(), opened),
               "); reads give defaults and writes are dropped");
  close();
}

void ProfileStore::close() {
  select_.reset();
  upsert_.reset();
  db_.reset();
}

bool ProfileStore::move_aside(const std::string& reason) {
  for (int n = 1; n <= kMaxRecoveredCopies; ++n) {
    const fs::path target = with_suffix(file_, ".corrupt-" + std::to_string(n));
    if (is_taken(target) || is_taken(with_suffix(target, "-wal")) || is_taken(with_suffix(target, "-shm"))) {
      continue;
    }
    std::error_code ec;
    fs::rename(file_, target, ec);
    if (ec) {
      report_error("profile store", "cannot move ", file_.string(), " to ", target.string(), ": ", ec.message());
      return false;
    }
    recovered_file_ = target;
    // The log and index belong to the damaged file; left behind, SQLite would apply
    // the old log to the fresh file.
    for (const std::string_view suffix : {std::string_view("-wal"), std::string_view("-shm")}) {
      const fs::path side = with_suffix(file_, suffix);
      if (!is_taken(side)) {
        continue;
      }
      fs::rename(side, with_suffix(target, suffix), ec);
      if (ec) {
        report_error("profile store", "cannot move ", side.string(), " aside: ", ec.message());
        return false;
      }
    }
    report_error("profile store", file_.string(), " is damaged (", reason, "); moved it to ", target.string(),
                 " and started a fresh profile");
    return true;
  }
  report_error("profile store", "too many earlier damaged copies of ", file_.string());
  return false;
}

bool ProfileStore::open_pending() {
  const fs::path ring_file = with_suffix(file_, "-pending");
  PendingWrites::Leftover leftover = PendingWrites::read_unapplied(ring_file);
  if (!leftover.records.empty()) {
    // The writes a killed session had made but not yet committed, newest last.
    bool applied = sqlite3_exec(db_.get(), "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
    for (const PendingWrite& record : leftover.records) {
      applied = upsert(record.key, record.is_integer, record.number, record.text) && applied;
    }
    applied = sqlite3_exec(db_.get(), "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK && applied;
    if (!applied) {
      // Kept as they are for the next open to try again.
      report_error("profile store", "cannot apply the " + std::to_string(leftover.records.size()) + " writes left in " +
                                        ring_file.string() + ": " + error_text(db_.get(), SQLITE_ERROR));
      (void)sqlite3_exec(db_.get(), "ROLLBACK", nullptr, nullptr, nullptr);
      sqlite3_wal_autocheckpoint(db_.get(), kCheckpointPages);
      return false;
    }
    log_info("profile store: applied " + std::to_string(leftover.records.size()) +
             " writes the last session made just before it ended");
  }
  std::string error;
  if (!pending_.open(ring_file, leftover.last_sequence, error)) {
    report_error("profile store", "" + error + "; writes commit on the calling thread instead");
    sqlite3_wal_autocheckpoint(db_.get(), kCheckpointPages);
    return false;
  }
  return true;
}

void ProfileStore::load_cache() {
  cache_.clear();
  if (!db_) {
    return;
  }
  sqlite3_stmt* raw = nullptr;
  if (sqlite3_prepare_v2(db_.get(), "SELECT key, value FROM prefs", -1, &raw, nullptr) != SQLITE_OK) {
    report_error("profile store", std::string("cannot read the profile: ") + sqlite3_errmsg(db_.get()));
    return;
  }
  const ScopedStatement statement(raw, &sqlite3_finalize);
  int rc = SQLITE_OK;
  while ((rc = sqlite3_step(statement.get())) == SQLITE_ROW) {
    const auto* key = static_cast<const char*>(sqlite3_column_blob(statement.get(), 0));
    const auto key_bytes = static_cast<std::size_t>(sqlite3_column_bytes(statement.get(), 0));
    Value value;
    const int type = sqlite3_column_type(statement.get(), 1);
    if (type == SQLITE_INTEGER) {
      value.kind = Value::Kind::Integer;
      value.number = sqlite3_column_int64(statement.get(), 1);
    } else {
      value.kind = type == SQLITE_TEXT ? Value::Kind::Text : Value::Kind::Other;
      const unsigned char* text = sqlite3_column_text(statement.get(), 1);
      const auto bytes = static_cast<std::size_t>(sqlite3_column_bytes(statement.get(), 1));
      value.text = text != nullptr ? std::string(reinterpret_cast<const char*>(text), bytes) : std::string();
    }
    cache_[key != nullptr ? std::string(key, key_bytes) : std::string()] = std::move(value);
  }
  if (rc != SQLITE_DONE) {
    report_error("profile store", std::string("cannot read every value of the profile: ") + sqlite3_errmsg(db_.get()));
  }
}

void ProfileStore::start_committer() {
  sqlite3_wal_hook(db_.get(), &ProfileStore::on_wal_commit, this);
  try {
    committer_ = std::thread(&ProfileStore::run_committer, this);
  } catch (const std::system_error& error) {
    report_error("profile store", std::string("no committer thread (") + error.what() +
                                      "); writes commit on the calling thread instead");
    sqlite3_wal_hook(db_.get(), nullptr, nullptr);
    sqlite3_wal_autocheckpoint(db_.get(), kCheckpointPages);
  }
}

int ProfileStore::on_wal_commit(void* self, sqlite3* /*db*/, const char* /*schema*/, int pages) {
  static_cast<ProfileStore*>(self)->log_pages_.store(pages);
  return SQLITE_OK;
}

void ProfileStore::run_committer() {
  int last_rc = SQLITE_OK;
  auto poll = kCommitterPoll;
  for (;;) {
    {
      // Polled rather than woken by each write: waking a sleeping thread is a system
      // call, and on a busy machine the scheduler may hand the writer's CPU to the
      // woken thread for milliseconds. The ring keeps the writes safe meanwhile.
      std::unique_lock lock(wake_mutex_);
      wake_.wait_for(lock, poll, [this] { return stopping_ || commit_now_ || !pending_.drained(); });
      if (stopping_ && pending_.drained()) {
        return;
      }
      // A request to commit at once is answered by this pass, whether or not it finds
      // anything to commit: left standing, it would end every wait at once and the
      // thread would spin on an empty ring.
      commit_now_ = false;
      if (pending_.drained()) {
        poll = std::min(poll * 2, kCommitterIdlePoll);
        continue;
      }
      poll = kCommitterPoll;
    }
    commit_batch();
    if (log_pages_.load() >= kCheckpointPages) {
      // The only writer is this thread, so the checkpoint copies the whole log and the
      // next commit starts it again from its beginning.
      std::lock_guard lock(db_mutex_);
      const int rc = sqlite3_wal_checkpoint_v2(db_.get(), "main", SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
      // BUSY only means another process holds the checkpoint lock; the next one retries.
      if (rc != SQLITE_OK && rc != SQLITE_BUSY && rc != last_rc) {
        report_error("profile store", "background checkpoint failed: " + error_text(db_.get(), rc));
      }
      last_rc = rc;
      if (rc == SQLITE_OK) {
        log_pages_.store(0);
      }
    }
  }
}

void ProfileStore::commit_batch() {
  std::lock_guard lock(db_mutex_);
  sqlite3* db = db_.get();
  int rc = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) {
    // Another process holds the file past the busy handler's patience: the records
    // stay in the ring (safe against a kill) and the next wake-up tries again.
    report_error("profile store", "cannot commit writes yet: " + error_text(db, rc));
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return;
  }
  bool all = true;
  const PendingWrites::Batch batch = pending_.for_each_published(kBatchWrites, [&](const PendingWrite& record) {
    all = upsert(record.key, record.is_integer, record.number, record.text) && all;
  });
  rc = sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) {
    report_error("profile store", "cannot commit writes: " + error_text(db, rc));
    (void)sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return;
  }
  (void)all;  // a record that could not be written was logged; it is not retried
  pending_.mark_applied(batch);
  { std::lock_guard wake_lock(wake_mutex_); }
  applied_.notify_all();
}

void ProfileStore::wait_until_applied() {
  if (!committer_.joinable()) {
    return;
  }
  std::unique_lock lock(wake_mutex_);
  if (pending_.drained()) {
    return;
  }
  commit_now_ = true;
  wake_.notify_one();
  applied_.wait(lock, [this] { return pending_.drained(); });
  commit_now_ = false;
}

bool ProfileStore::commit_requested() const {
  std::lock_guard lock(wake_mutex_);
  return commit_now_;
}

void ProfileStore::checkpoint() {
  if (!db_ || file_ == kMemoryPath) {
    return;
  }
  wait_until_applied();
  std::lock_guard lock(db_mutex_);
  const int rc = sqlite3_wal_checkpoint_v2(db_.get(), "main", SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
  if (rc != SQLITE_OK) {
    report_error("profile store", "checkpoint of " + file_.string() + " failed: " + error_text(db_.get(), rc));
  } else {
    log_pages_.store(0);
  }
}

std::int32_t ProfileStore::get_int(std::string_view key) const {
  const auto found = cache_.find(key);
  if (found == cache_.end() || found->second.kind != Value::Kind::Integer) {
    return 0;
  }
  constexpr std::int64_t kMin = std::numeric_limits<std::int32_t>::min();
  constexpr std::int64_t kMax = std::numeric_limits<std::int32_t>::max();
  const std::int64_t stored = found->second.number;
  if (stored < kMin || stored > kMax) {
    report_error("profile store", printable(key), " holds ", stored,
                 ", outside the 32-bit range; reading the nearest limit");
    return static_cast<std::int32_t>(std::clamp(stored, kMin, kMax));
  }
  return static_cast<std::int32_t>(stored);
}

std::string ProfileStore::get_string(std::string_view key) const {
  const auto found = cache_.find(key);
  if (found == cache_.end() || found->second.kind != Value::Kind::Text) {
    return {};
  }
  return found->second.text;
}

std::vector<StoreEntry> ProfileStore::entries() const {
  constexpr std::int64_t kMin = std::numeric_limits<std::int32_t>::min();
  constexpr std::int64_t kMax = std::numeric_limits<std::int32_t>::max();
  std::vector<StoreEntry> out;
  out.reserve(cache_.size());
  for (const auto& [key, value] : cache_) {
    if (value.kind == Value::Kind::Integer) {
      out.push_back(StoreEntry{key, static_cast<std::int32_t>(std::clamp(value.number, kMin, kMax))});
    } else {
      out.push_back(StoreEntry{key, value.text});
    }
  }
  return out;
}

bool ProfileStore::upsert(std::string_view key, bool is_integer, std::int32_t number, std::string_view text) {
  sqlite3_stmt* statement = upsert_.get();
  const StatementUse use(statement);
  int rc = bind_key(statement, key);
  if (rc == SQLITE_OK) {
    rc = is_integer ? sqlite3_bind_int(statement, 2, number)
                    : sqlite3_bind_text64(statement, 2, data_of(text), text.size(), SQLITE_STATIC, SQLITE_UTF8);
  }
  if (rc == SQLITE_OK) {
    rc = sqlite3_step(statement);
  }
  if (rc != SQLITE_DONE) {
    report_error("profile store", "cannot write " + std::string(is_integer ? "an integer" : "a string") + " to " +
                                      printable(key) + ": " + error_text(db_.get(), rc));
    return false;
  }
  return true;
}

void ProfileStore::write(std::string_view key, bool is_integer, std::int32_t number, std::string_view text) {
  if (!upsert_) {
    return;
  }
  Value& cached = cache_[std::string(key)];
  cached.kind = is_integer ? Value::Kind::Integer : Value::Kind::Text;
  cached.number = number;
  cached.text.assign(is_integer ? std::string_view() : text);
  if (committer_.joinable() && pending_.fits(key, is_integer ? sizeof(number) : text.size())) {
    while (!pending_.append(key, is_integer, number, text)) {
      // The committer is far behind (only an unbroken stream of writes does that).
      std::unique_lock lock(wake_mutex_);
      commit_now_ = true;
      wake_.notify_one();
      applied_.wait_for(lock, std::chrono::milliseconds(1));
    }
    return;
  }
  // No committer (an in-memory store, or the ring could not be made), or a value too
  // big for the ring: committed here, after everything written before it.
  wait_until_applied();
  std::lock_guard lock(db_mutex_);
  (void)upsert(key, is_integer, number, text);
}

void ProfileStore::set_int(std::string_view key, std::int32_t value) { write(key, true, value, {}); }

void ProfileStore::set_string(std::string_view key, std::string_view value) { write(key, false, 0, value); }

std::int32_t ProfileStore::add_int(std::string_view key, std::int64_t delta) {
  const std::int32_t next = saturating_add(get_int(key), delta);
  set_int(key, next);
  return next;
}

}  // namespace tr
