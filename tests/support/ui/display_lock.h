// The X display is shared by every test that shows windows on it or drives it with xdotool, in
// whichever test program: a test holds this lock for as long as it does, so that the windows of
// tests run side by side neither cover each other nor take each other's focus and keys.
#pragma once

#include "file_lock.h"

#include <QByteArray>

#include <string>

namespace testing_support {

class DisplayLock : public FileLock {
  public:
    DisplayLock() : FileLock(path()) {}

  private:
    // One lock per display, so that tests on other displays do not wait for it.
    static std::string path() {
        std::string display = qgetenv("DISPLAY").toStdString();
        for (char &c : display)
            if (c == '/' || c == ':') c = '_';
        return "/tmp/velmorinth-display" + display + ".lock";
    }
};

} // namespace testing_support
