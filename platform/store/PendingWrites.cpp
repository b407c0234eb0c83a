/*
 * Keeps writes in a mapped ring file until a database has them, and reads back what an earlier
 * session left there. At start, read_unapplied() has to run before open(), because open() empties
 * the ring. After that append() copies records in and moves write_position_, for_each_published()
 * decodes them, and mark_applied() records the progress in the header and frees the space.
 * Positions count bytes and only grow while the ring is open; the remainder by the capacity gives
 * the place in the ring, and the difference of the two positions is the space in use.
 */
#include "platform/store/PendingWrites.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>

namespace tr {
namespace {

constexpr char kFileMagic[8] = {'T', 'R', 'P', 'E', 'N', 'D', 'W', '1'};
constexpr std::uint32_t kVersion = 1;
constexpr std::size_t kHeaderBytes = 64;
// Each slot is three 64-bit fields, 24 bytes: 16 + 24 = 40 starts the second and 40 + 24 = 64 ends
// the header. The magic takes bytes 0 to 7, the version 8 to 11 and the capacity 12 to 15.
constexpr std::size_t kSlotOffset[2] = {16, 40};

constexpr std::uint32_t kRecordMagic = 0x57505254U;  // "TRPW"
constexpr std::uint32_t kKindInteger = 1;
constexpr std::uint32_t kKindText = 2;
constexpr std::uint32_t kKindWrap = 3;

// magic, kind, sequence, key length, value length, check
struct RecordHead {
  std::uint32_t magic;
  std::uint32_t kind;
  std::uint64_t sequence;
  std::uint32_t key_bytes;
  std::uint32_t value_bytes;
  std::uint64_t check;
};
// The head is copied to and from the file as raw bytes, so its size and field order are part of
// the file format.
static_assert(sizeof(RecordHead) == 32);

// Rounds up to a multiple of 8: 41 becomes 48, and 48 stays 48.
[[nodiscard]] constexpr std::size_t aligned(std::size_t bytes) { return (bytes + 7U) & ~std::size_t{7}; }

// FNV-1a, 64 bits: enough to tell a whole record from a torn or stale one.
class Check {
 public:
  void add(const void* data, std::size_t bytes) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < bytes; ++i) {
      hash_ = (hash_ ^ p[i]) * 0x100000001b3ULL;
    }
  }
  template <class T>
  void add_value(const T& value) {
    add(&value, sizeof(value));
  }
  [[nodiscard]] std::uint64_t value() const { return hash_; }

 private:
  std::uint64_t hash_ = 0xcbf29ce484222325ULL;
};

[[nodiscard]] std::uint64_t record_check(const RecordHead& head, const void* key, const void* value) {
  Check check;
  check.add_value(head.magic);
  check.add_value(head.kind);
  check.add_value(head.sequence);
  // Hashing both lengths ahead of the bytes keeps key "ab" with value "c" apart from key "a" with
  // value "bc".
  check.add_value(head.key_bytes);
  check.add_value(head.value_bytes);
  check.add(key, head.key_bytes);
  check.add(value, head.value_bytes);
  return check.value();
}

[[nodiscard]] std::uint64_t slot_check(std::uint64_t sequence, std::uint64_t position) {
  Check check;
  check.add(kFileMagic, sizeof(kFileMagic));
  check.add_value(sequence);
  check.add_value(position);
  return check.value();
}

struct Header {
  std::uint32_t capacity = 0;
  std::uint64_t sequence = 0;
  std::uint64_t position = 0;
};

// The header of a file's bytes, when it is one of ours with a valid slot.
[[nodiscard]] bool read_header(std::span<const std::byte> bytes, Header& out) {
  if (bytes.size() < kHeaderBytes || std::memcmp(bytes.data(), kFileMagic, sizeof(kFileMagic)) != 0) {
    return false;
  }
  std::uint32_t version = 0;
  std::memcpy(&version, bytes.data() + 8, sizeof(version));
  std::memcpy(&out.capacity, bytes.data() + 12, sizeof(out.capacity));
  // decode() takes positions modulo the capacity, so zero must be refused here, and a file shorter
  // than its stated ring would be read past its end.
  if (version != kVersion || out.capacity == 0 || out.capacity % 8 != 0 || bytes.size() < kHeaderBytes + out.capacity) {
    return false;
  }
  bool found = false;
  for (unsigned slot = 0; slot < 2; ++slot) {
    std::uint64_t fields[3];
    std::memcpy(fields, bytes.data() + kSlotOffset[slot], sizeof(fields));
    if (fields[2] != slot_check(fields[0], fields[1])) {
      continue;
    }
    // Of two valid slots the one further along wins. A slot torn by a kill fails its check, and
    // the other still holds the mark before it.
    if (!found || fields[0] > out.sequence || (fields[0] == out.sequence && fields[1] > out.position)) {
      out.sequence = fields[0];
      out.position = fields[1];
      found = true;
    }
  }
  return found;
}

}  // namespace

PendingWrites::~PendingWrites() { close(); }

// Can be called in any state, since each handle is reset once released. open() relies on this to
// clean up after failing with only the descriptor open.
void PendingWrites::close() {
  if (base_ != nullptr) {
    ::munmap(base_, mapped_bytes_);
    base_ = nullptr;
  }
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
}

std::span<std::byte> PendingWrites::ring() const { return {base_ + kHeaderBytes, capacity_}; }

std::size_t PendingWrites::decode(std::span<const std::byte> ring, std::uint64_t position, std::uint64_t sequence,
                                  PendingWrite* out, bool* wrap) {
  const std::size_t capacity = ring.size();
  const std::size_t at = static_cast<std::size_t>(position % capacity);
  const std::size_t room = capacity - at;
  std::uint32_t magic_kind[2];
  if (room < sizeof(magic_kind)) {
    return 0;
  }
  // Only these 8 bytes are read at first, because a wrap mark may stand where there is no room for
  // a full 32-byte head.
  std::memcpy(magic_kind, ring.data() + at, sizeof(magic_kind));
  if (magic_kind[0] != kRecordMagic) {
    return 0;
  }
  if (magic_kind[1] == kKindWrap) {
    *wrap = true;
    // Skipping the rest of the lap lands on the ring's start: at position 4080 of a 4096-byte ring
    // this returns 16, and 4096 maps to offset 0.
    return room;
  }
  *wrap = false;
  RecordHead head{};
  if (room < sizeof(head)) {
    return 0;
  }
  std::memcpy(&head, ring.data() + at, sizeof(head));
  // The sequence must be exactly the expected one, which rejects intact records left from an
  // earlier lap. Each length is compared with the room before they are added, so the sum cannot
  // overflow, and the bounds hold before the check reads the key and value.
  if ((head.kind != kKindInteger && head.kind != kKindText) || head.sequence != sequence || head.key_bytes > room ||
      head.value_bytes > room || sizeof(head) + std::size_t{head.key_bytes} + head.value_bytes > room ||
      (head.kind == kKindInteger && head.value_bytes != sizeof(std::int32_t))) {
    return 0;
  }
  const std::byte* key = ring.data() + at + sizeof(head);
  const std::byte* value = key + head.key_bytes;
  if (record_check(head, key, value) != head.check) {
    return 0;
  }
  out->sequence = head.sequence;
  out->key.assign(reinterpret_cast<const char*>(key), head.key_bytes);
  out->is_integer = head.kind == kKindInteger;
  if (out->is_integer) {
    std::memcpy(&out->number, value, sizeof(out->number));
    out->text.clear();
  } else {
    out->number = 0;
    out->text.assign(reinterpret_cast<const char*>(value), head.value_bytes);
  }
  return aligned(sizeof(head) + head.key_bytes + head.value_bytes);
}

PendingWrites::Leftover PendingWrites::read_unapplied(const std::filesystem::path& file) {
  Leftover out;
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    return out;
  }
  std::vector<char> chars((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::span<const std::byte> bytes(reinterpret_cast<const std::byte*>(chars.data()), chars.size());
  Header header;
  if (!read_header(bytes, header)) {
    return out;
  }
  // The ring's size comes from the file, so one made with a different capacity still reads
  // correctly.
  const std::span<const std::byte> ring = bytes.subspan(kHeaderBytes, header.capacity);
  std::uint64_t position = header.position;
  std::uint64_t sequence = header.sequence;
  std::uint64_t scanned = 0;
  PendingWrite record;
  // Never more than one lap: past that, everything left is older than the mark.
  while (scanned < header.capacity) {
    bool wrap = false;
    // Wrap marks carry no sequence number, so the expected number moves on only after a real
    // record.
    const std::size_t size = decode(ring, position, sequence + 1, &record, &wrap);
    if (size == 0) {
      break;
    }
    position += size;
    scanned += size;
    if (!wrap) {
      sequence = record.sequence;
      out.records.push_back(record);
    }
  }
  // With no records to replay this is the header's applied sequence. The early returns above leave
  // it at 0.
  out.last_sequence = sequence;
  return out;
}

bool PendingWrites::open(const std::filesystem::path& file, std::uint64_t last_sequence, std::string& error,
                         std::size_t capacity) {
  close();
  // The capacity is kept a multiple of 8 and at least 4096, so 4097 becomes 4104. As records are
  // aligned too, at least 8 bytes remain before the ring's end at any position, enough for a wrap
  // mark.
  capacity = std::max<std::size_t>(aligned(capacity), 4096);
  const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) {
    error = "cannot open " + file.string() + ": " + std::strerror(errno);
    return false;
  }
  fd_ = fd;
  const std::size_t bytes = kHeaderBytes + capacity;
  // The blocks are allocated now, so copying into a page later never waits for the
  // file system to find room.
  if (const int rc = ::posix_fallocate(fd, 0, static_cast<off_t>(bytes)); rc != 0) {
    // posix_fallocate returns its error code instead of setting errno, so rc is what gets
    // reported.
    error = "cannot make room for " + file.string() + ": " + std::strerror(rc);
    close();
    return false;
  }
  // Allocation only ever grows a file; this cuts a longer one from an earlier run down to size.
  if (::ftruncate(fd, static_cast<off_t>(bytes)) != 0) {
    error = "cannot size " + file.string() + ": " + std::strerror(errno);
    close();
    return false;
  }
  void* mapped = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_POPULATE, fd, 0);
  if (mapped == MAP_FAILED) {
    error = "cannot map " + file.string() + ": " + std::strerror(errno);
    close();
    return false;
  }
  base_ = static_cast<std::byte*>(mapped);
  mapped_bytes_ = bytes;
  capacity_ = capacity;
  // An empty ring: zeroed first, so a kill before the header is written leaves
  // nothing that could be replayed twice (everything up to last_sequence is in the
  // database already).
  std::memset(base_ + kHeaderBytes, 0, capacity);
  std::memset(base_, 0, kHeaderBytes);
  const auto capacity32 = static_cast<std::uint32_t>(capacity);
  std::memcpy(base_ + 8, &kVersion, sizeof(kVersion));
  std::memcpy(base_ + 12, &capacity32, sizeof(capacity32));
  next_sequence_ = last_sequence + 1;
  write_position_.store(0);
  applied_position_.store(0);
  applied_sequence_ = last_sequence;
  slot_turn_ = 0;
  // Both slots are filled, so the first mark_applied() can overwrite one while the other stays
  // valid.
  write_slot(Batch{0, last_sequence, 0});
  write_slot(Batch{0, last_sequence, 0});
  // The magic goes in last, because read_header() refuses a file without it and so does not accept
  // a half-built header.
  std::memcpy(base_, kFileMagic, sizeof(kFileMagic));
  return true;
}

bool PendingWrites::fits(std::string_view key, std::size_t value_bytes) const {
  // A record may take at most half the ring. The bytes skipped at the end are fewer than the
  // record itself, so skip and record together always fit once the ring is drained; a larger one
  // could be refused by append() forever.
  return is_open() && aligned(sizeof(RecordHead) + key.size() + value_bytes) + 8 <= capacity_ / 2;
}

// The caller checks fits() first; false here then means only that the applier is behind, and the
// same write can be tried again later.
bool PendingWrites::append(std::string_view key, bool is_integer, std::int32_t number, std::string_view text) {
  const std::size_t value_bytes = is_integer ? sizeof(number) : text.size();
  const std::size_t size = aligned(sizeof(RecordHead) + key.size() + value_bytes);
  std::uint64_t position = write_position_.load(std::memory_order_relaxed);
  const std::size_t at = static_cast<std::size_t>(position % capacity_);
  const std::size_t room = capacity_ - at;
  // A record is never split across the ring's end. With capacity 4096 and position 8160, 32 bytes
  // remain; an integer under a 5-byte key needs 41, rounded to 48, so 32 are skipped and the
  // record starts at 8192, offset 0.
  const std::size_t skip = room < size ? room : 0;
  // Pairs with the release in mark_applied(): space is reused only after the applier has finished
  // reading it and written its slot.
  const std::uint64_t applied = applied_position_.load(std::memory_order_acquire);
  if (position + skip + size - applied > capacity_) {
    return false;
  }
  std::byte* ring_start = base_ + kHeaderBytes;
  if (skip > 0) {
    const std::uint32_t wrap[2] = {kRecordMagic, kKindWrap};
    std::memcpy(ring_start + at, wrap, sizeof(wrap));
    position += skip;
  }
  std::byte* out = ring_start + static_cast<std::size_t>(position % capacity_);
  RecordHead head{kRecordMagic,
                  is_integer ? kKindInteger : kKindText,
                  next_sequence_,
                  static_cast<std::uint32_t>(key.size()),
                  static_cast<std::uint32_t>(value_bytes),
                  0};
  const void* value = is_integer ? static_cast<const void*>(&number) : static_cast<const void*>(text.data());
  head.check = record_check(head, key.data(), value);
  std::memcpy(out, &head, sizeof(head));
  if (!key.empty()) {
    std::memcpy(out + sizeof(head), key.data(), key.size());
  }
  if (value_bytes > 0) {
    std::memcpy(out + sizeof(head) + key.size(), value, value_bytes);
  }
  // Moves on only after a successful copy, so a refused append leaves no gap in the numbering that
  // decode() expects to be consecutive.
  ++next_sequence_;
  // The release store publishes any wrap mark and the record together; the applier's acquire load
  // of this position then sees all their bytes.
  write_position_.store(position + size, std::memory_order_release);
  return true;
}

void PendingWrites::write_slot(const Batch& batch) {
  const std::uint64_t fields[3] = {batch.sequence, batch.position, slot_check(batch.sequence, batch.position)};
  std::memcpy(base_ + kSlotOffset[slot_turn_], fields, sizeof(fields));
  // Alternating means the next write replaces the older of the two marks.
  slot_turn_ ^= 1U;
}

// Call this only after the batch is committed, since a restart will not replay anything up to this
// mark. The slot is written before the position is released: otherwise append() could overwrite
// records that the header still names as the place to start a replay.
void PendingWrites::mark_applied(const Batch& batch) {
  write_slot(batch);
  applied_sequence_ = batch.sequence;
  applied_position_.store(batch.position, std::memory_order_release);
}

}  // namespace tr
