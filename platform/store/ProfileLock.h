#pragma once

#include <filesystem>
#include <memory>
#include <string>

namespace tr {

// Keeps a data folder to one running game: an advisory lock (flock) on a file in the
// folder, held from acquire() until the lock is destroyed. The operating system drops
// it when the process ends however it ends, so a crashed game never leaves its folder
// locked. Another process asking for the same folder is refused at once, never kept
// waiting.
class ProfileLock {
 public:
  enum class Outcome { Held, InUse, Failed };

  // The lock's file inside the data folder.
  static constexpr const char* kFileName = "profile.lock";

  // Takes the lock on `data_dir` (which must exist). Null with `outcome` InUse when
  // another process holds it, Failed (with `error`) when the lock file cannot be made.
  [[nodiscard]] static std::unique_ptr<ProfileLock> acquire(const std::filesystem::path& data_dir, Outcome& outcome,
                                                            std::string& error);
  ~ProfileLock();
  ProfileLock(const ProfileLock&) = delete;
  ProfileLock& operator=(const ProfileLock&) = delete;

 private:
  explicit ProfileLock(int fd) : fd_(fd) {}
  int fd_;
};

}  // namespace tr
