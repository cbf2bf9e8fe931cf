// Live handles of one kind. A handle is an opaque token, never the object's address, and is never
// issued twice in a run: a freed or made-up handle is refused without anything being dereferenced.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>

namespace engine {

template <typename Object, typename Handle> class HandleRegistry {
  public:
    Handle *add(std::unique_ptr<Object> object) {
        const uintptr_t token = kFirstToken + next_++ * kStride;
        objects_.emplace(token, std::move(object));
        return reinterpret_cast<Handle *>(token);
    }
    // Null for a handle that is not live.
    Object *find(const Handle *handle) const {
        const auto it = objects_.find(reinterpret_cast<uintptr_t>(handle));
        return it == objects_.end() ? nullptr : it->second.get();
    }
    void erase(const Handle *handle) { objects_.erase(reinterpret_cast<uintptr_t>(handle)); }
    void clear() { objects_.clear(); }
    template <typename Visit> void forEach(Visit &&visit) {
        for (auto &entry : objects_)
            visit(*entry.second);
    }

  private:
    static constexpr uintptr_t kFirstToken = 0x10000;
    static constexpr uintptr_t kStride = 16;
    uintptr_t next_ = 0; // not reset by Close: a handle from before stays dead
    std::unordered_map<uintptr_t, std::unique_ptr<Object>> objects_;
};

} // namespace engine
