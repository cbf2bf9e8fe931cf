/*
 * Lets a scope change environment variables by first recording each variable's current value or
 * absence, then setting or removing it, and undoing every recorded change when the scope ends.
 */
#include "scoped_environment.h"

#include <cstdlib>

namespace testing_support {

void ScopedEnvironment::remember(const char *name) {
    const char *old = std::getenv(name);
    saved_.push_back({name, old ? std::optional<std::string>(old) : std::nullopt});
}

void ScopedEnvironment::set(const char *name, const std::string &value) {
    remember(name);
    ::setenv(name, value.c_str(), 1);
}

void ScopedEnvironment::unset(const char *name) {
    remember(name);
    ::unsetenv(name);
}

ScopedEnvironment::~ScopedEnvironment() {
    // Walking the records newest first leaves each variable with its earliest saved state. For
    // example, with A unset, set A=1 then A=2 records (absent) and then "1", so A ends unset.
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
        if (it->second) {
            ::setenv(it->first.c_str(), it->second->c_str(), 1);
        } else {
            ::unsetenv(it->first.c_str());
        }
    }
}

} // namespace testing_support
