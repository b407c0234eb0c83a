/*
 * Lets one process at a time use a profile folder, through an exclusive flock on a file inside it.
 * The returned object owns the descriptor and the lock lasts as long as it does; on failure the
 * outcome tells a busy profile from a system error.
 */
#include "platform/store/ProfileLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace tr {

std::unique_ptr<ProfileLock> ProfileLock::acquire(const std::filesystem::path& data_dir, Outcome& outcome,
                                                  std::string& error) {
  const std::filesystem::path file = data_dir / kFileName;
  int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) {
    // A read-only folder may still hold the file from an earlier run; a lock needs no
    // write access.
    fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  }
  if (fd < 0) {
    outcome = Outcome::Failed;
    error = "cannot make the lock file " + file.string() + ": " + std::strerror(errno);
    return nullptr;
  }
  int rc = 0;
  do {
    // LOCK_NB makes a held lock fail at once with EWOULDBLOCK instead of waiting; only an
    // interrupting signal causes another try.
    rc = ::flock(fd, LOCK_EX | LOCK_NB);
  } while (rc != 0 && errno == EINTR);
  if (rc != 0) {
    // Saved first because close() may change errno.
    const int why = errno;
    ::close(fd);
    if (why == EWOULDBLOCK) {
      outcome = Outcome::InUse;
      error = "the profile in " + data_dir.string() + " is in use by another running game";
    } else {
      outcome = Outcome::Failed;
      error = "cannot lock " + file.string() + ": " + std::strerror(why);
    }
    return nullptr;
  }
  outcome = Outcome::Held;
  return std::unique_ptr<ProfileLock>(new ProfileLock(fd));
}

// Closing the descriptor drops the lock; the file itself stays for the next run.
ProfileLock::~ProfileLock() { ::close(fd_); }

}  // namespace tr
