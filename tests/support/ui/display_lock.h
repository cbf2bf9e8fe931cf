// The X display is shared by every test that shows windows on it or drives it with xdotool, in
// whichever test program: a test holds this lock for as long as it does, so that the windows of
// tests run side by side neither cover each other nor take each other's focus and keys.
#pragma once

#include <QByteArray>

#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <unistd.h>

namespace testing_support {

class DisplayLock {
  public:
    DisplayLock() : fd_(::open(path().c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666)) {
        if (fd_ >= 0) ::flock(fd_, LOCK_EX);
    }
    ~DisplayLock() {
        if (fd_ >= 0) ::close(fd_); // releases the lock
    }
    DisplayLock(const DisplayLock &) = delete;
    DisplayLock &operator=(const DisplayLock &) = delete;

  private:
    // One lock per display, so that tests on other displays do not wait for it.
    static std::string path() {
        std::string display = qgetenv("DISPLAY").toStdString();
        for (char &c : display)
            if (c == '/' || c == ':') c = '_';
        return "/tmp/velmorinth-display" + display + ".lock";
    }

    int fd_;
};

} // namespace testing_support
