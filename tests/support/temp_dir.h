// A fresh folder under the system's temporary folder, removed with everything in it at the end.
// Throws (and so fails the test at once, saying why) when the folder cannot be made.
#pragma once

#include <filesystem>
#include <string>

namespace testing_support {

class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir &) = delete;
    TempDir &operator=(const TempDir &) = delete;

    const std::filesystem::path &path() const { return path_; }
    std::filesystem::path file(const std::string &name) const { return path_ / name; }

  private:
    std::filesystem::path path_;
};

} // namespace testing_support
