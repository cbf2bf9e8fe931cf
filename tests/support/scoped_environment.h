// Sets or removes environment variables for a scope and puts the old values back at its end, in
// the reverse order, so a variable changed twice ends as it began.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace testing_support {

class ScopedEnvironment {
  public:
    ScopedEnvironment() = default;
    // The common case: one variable for the scope.
    ScopedEnvironment(const char *name, const std::string &value) { set(name, value); }
    ~ScopedEnvironment();
    ScopedEnvironment(const ScopedEnvironment &) = delete;
    ScopedEnvironment &operator=(const ScopedEnvironment &) = delete;

    void set(const char *name, const std::string &value);
    void unset(const char *name);

  private:
    void remember(const char *name);
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

} // namespace testing_support
