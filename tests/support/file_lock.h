// An exclusive lock on a file, held for a scope. Test programs that ctest runs side by side and
// that use one thing of the machine's (the X display, the sound server's sink) take turns on it
// through such a lock.
#pragma once

#include <string>

namespace testing_support {

class FileLock {
  public:
    // Waits until the lock is free. A file that cannot be opened gives no lock (the test then
    // runs unguarded rather than not at all).
    explicit FileLock(const std::string &path);
    ~FileLock();
    FileLock(const FileLock &) = delete;
    FileLock &operator=(const FileLock &) = delete;

  private:
    int fd_;
};

} // namespace testing_support
