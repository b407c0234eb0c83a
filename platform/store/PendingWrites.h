#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tr {

// One write of the profile store as the pending-writes file keeps it.
struct PendingWrite {
  std::uint64_t sequence = 0;
  std::string key;
  bool is_integer = false;
  std::int32_t number = 0;
  std::string text;
};

// A fixed-size ring of the profile store's writes in a memory-mapped file beside the
// store (`<store>-pending`), so a write is safe against the game being killed once it
// is copied in: the pages belong to the operating system's file cache, not to the
// process. Copying a record costs no system call, no lock and no disk wait, which is
// what lets the frame thread write without ever meeting SQLite's syncs; a second
// thread commits the records to the database and then marks them applied.
//
// Layout (host byte order): a 64-byte header (magic, version, capacity, and two
// alternating "applied up to" slots of sequence, ring position and a check value, so a
// kill in the middle of updating one leaves the other intact), then the ring. A record
// is 8-byte aligned: magic, kind, sequence, key and value lengths, a check value over
// all of it, the key and the value; a wrap mark sends the reader back to the ring's
// start. A record that was only partly copied when the game died fails its check and
// ends the replay; it belongs to a write that had not returned.
//
// Threading: append() from one thread (the writer), for_each_published() and
// mark_applied() from one other (the applier).
class PendingWrites {
 public:
  static constexpr std::size_t kDefaultCapacity = std::size_t{4} << 20U;

  PendingWrites() = default;
  ~PendingWrites();
  PendingWrites(const PendingWrites&) = delete;
  PendingWrites& operator=(const PendingWrites&) = delete;
  PendingWrites(PendingWrites&&) = delete;
  PendingWrites& operator=(PendingWrites&&) = delete;

  // What an earlier session left in `file`: the records it had not marked applied, in
  // the order they were written (none when the file is absent or unreadable), and the
  // last sequence it used, which a new ring must continue past.
  struct Leftover {
    std::vector<PendingWrite> records;
    std::uint64_t last_sequence = 0;
  };
  [[nodiscard]] static Leftover read_unapplied(const std::filesystem::path& file);

  // Creates or reopens `file` as an empty ring whose sequence continues after
  // `last_sequence` (everything up to it being in the database now). False, with
  // `error`, when the file cannot be made or mapped.
  [[nodiscard]] bool open(const std::filesystem::path& file, std::uint64_t last_sequence, std::string& error,
                          std::size_t capacity = kDefaultCapacity);
  [[nodiscard]] bool is_open() const { return base_ != nullptr; }

  // Whether a record of this key and value could ever fit.
  [[nodiscard]] bool fits(std::string_view key, std::size_t value_bytes) const;
  // Copies a record in and publishes it; false when the ring has no room for it now
  // (the applier has not caught up).
  [[nodiscard]] bool append(std::string_view key, bool is_integer, std::int32_t number, std::string_view text);
  // Whether every appended record has been marked applied.
  [[nodiscard]] bool drained() const {
    return applied_position_.load(std::memory_order_acquire) == write_position_.load(std::memory_order_acquire);
  }
  // The sequence of the last record appended.
  [[nodiscard]] std::uint64_t last_sequence() const { return next_sequence_ - 1; }

  // Applier: calls `apply(const PendingWrite&)` for each record published since the
  // last mark, up to `limit` of them; returns the ring position and sequence after the
  // last one, to be passed to mark_applied() once they are committed.
  struct Batch {
    std::uint64_t position = 0;
    std::uint64_t sequence = 0;
    std::size_t count = 0;
  };
  template <class Apply>
  Batch for_each_published(std::size_t limit, Apply apply) const;
  void mark_applied(const Batch& batch);

 private:
  struct Slot {
    std::uint64_t sequence;
    std::uint64_t position;
    std::uint64_t check;
  };
  [[nodiscard]] std::span<std::byte> ring() const;
  // Decodes the record at ring position `position`: its size in the ring (0 when there
  // is no valid record with that sequence), a wrap mark counting as the bytes it skips.
  [[nodiscard]] static std::size_t decode(std::span<const std::byte> ring, std::uint64_t position,
                                          std::uint64_t sequence, PendingWrite* out, bool* wrap);
  void write_slot(const Batch& batch);
  void close();

  std::byte* base_ = nullptr;
  std::size_t mapped_bytes_ = 0;
  std::size_t capacity_ = 0;
  int fd_ = -1;
  // Writer side.
  std::uint64_t next_sequence_ = 1;
  std::atomic<std::uint64_t> write_position_{0};
  // Applier side.
  std::atomic<std::uint64_t> applied_position_{0};
  std::uint64_t applied_sequence_ = 0;
  unsigned slot_turn_ = 0;
};

template <class Apply>
PendingWrites::Batch PendingWrites::for_each_published(std::size_t limit, Apply apply) const {
  Batch batch{applied_position_.load(std::memory_order_relaxed), applied_sequence_, 0};
  const std::uint64_t end = write_position_.load(std::memory_order_acquire);
  PendingWrite record;
  while (batch.position < end && batch.count < limit) {
    bool wrap = false;
    const std::size_t size = decode(ring(), batch.position, batch.sequence + 1, &record, &wrap);
    if (size == 0) {
      break;  // cannot happen for records this session wrote
    }
    batch.position += size;
    if (!wrap) {
      apply(static_cast<const PendingWrite&>(record));
      batch.sequence = record.sequence;
      ++batch.count;
    }
  }
  return batch;
}

}  // namespace tr
