// Watches a thread for calls the audio thread must never make: allocating or freeing memory and
// locking a mutex. While an AudioWork scope is open on a thread, every such call from that thread
// is noted, whichever library makes it.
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

} // namespace audio_rules
