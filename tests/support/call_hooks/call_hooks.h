// Watches a thread for calls the audio thread must never make: allocating or freeing memory and
// locking a mutex. While an AudioWork scope is open on a thread, every such call from that thread
// is noted, whichever library makes it. A program linking this takes over the process's malloc,
// operator new and pthread_mutex_lock, so sanitizer builds (which take them over themselves) go
// without it: VELMORINTH_CALL_HOOKS is defined where it is linked.
#pragma once

namespace audio_rules {

enum class Call { Malloc, Free, OperatorNew, MutexLock, Count };

// Marks the current thread as doing the audio thread's work for the scope.
class AudioWork {
  public:
    AudioWork() noexcept;
    ~AudioWork();
    AudioWork(const AudioWork &) = delete;
    AudioWork &operator=(const AudioWork &) = delete;
};

// Calls of a kind noted inside AudioWork scopes so far, on any thread.
unsigned long forbiddenCalls(Call call);

// Whether the hooks found the system's own functions to hand on to.
bool hooksInstalled();

// Allocations (malloc and its kin, operator new) that `work` makes on the calling thread.
template <typename Work> unsigned long allocationsDuring(Work &&work) {
    const auto made = [] {
        return forbiddenCalls(Call::Malloc) + forbiddenCalls(Call::OperatorNew);
    };
    const unsigned long before = made();
    {
        const AudioWork scope;
        work();
    }
    return made() - before;
}

} // namespace audio_rules
