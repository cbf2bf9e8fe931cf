// The process's memory and lock entry points, taken over for this test program: each one notes a
// call made while the calling thread is inside the audio thread's work, then does what the system
// would. Sanitizer builds leave this program out (they take over the same functions).
#include "call_hooks.h"

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <dlfcn.h>
#include <new>
#include <pthread.h>

extern "C" {
// These are glibc's own allocator entry points. The replacements below hand on to them rather than
// to malloc and free, which this file itself replaces, so a hook never calls back into a hook.
void *__libc_malloc(size_t size);
void *__libc_calloc(size_t count, size_t size);
void *__libc_realloc(void *pointer, size_t size);
void *__libc_memalign(size_t alignment, size_t size);
void __libc_free(void *pointer);
}

namespace {

// The flag is per thread, so allocations on other threads are not counted while one thread is
// inside audio work.
thread_local bool insideAudioWork = false;
// One counter per Call kind, indexed by its value, with Count as the array size. The counters are
// atomic because any thread may add to them, and relaxed because only totals are read.
std::atomic<unsigned long> forbidden[static_cast<int>(audio_rules::Call::Count)];

void note(audio_rules::Call call) noexcept {
    if (insideAudioWork) forbidden[static_cast<int>(call)].fetch_add(1, std::memory_order_relaxed);
}

using MutexLock = int (*)(pthread_mutex_t *);
// RTLD_NEXT finds the next pthread_mutex_lock after this program's own, which is the system's, so
// the hook hands on to it instead of calling itself.
MutexLock systemMutexLock() {
    // Looked up once, before any audio work: the lookup itself may allocate.
    static const auto lock = reinterpret_cast<MutexLock>(dlsym(RTLD_NEXT, "pthread_mutex_lock"));
    return lock;
}
// Initialising this at start-up forces the lookup before any AudioWork scope opens; hooksInstalled
// reports whether the lookup succeeded.
const bool lockFound = systemMutexLock() != nullptr;

// A request for zero bytes becomes one byte, so every new returns a distinct pointer, and a
// failure throws bad_alloc as a throwing operator new must.
void *allocate(size_t size, audio_rules::Call call) {
    note(call);
    void *pointer = __libc_malloc(size == 0 ? 1 : size);
    if (!pointer) throw std::bad_alloc();
    return pointer;
}
void *allocateAligned(size_t size, std::align_val_t alignment) {
    note(audio_rules::Call::OperatorNew);
    void *pointer = __libc_memalign(static_cast<size_t>(alignment), size == 0 ? 1 : size);
    if (!pointer) throw std::bad_alloc();
    return pointer;
}
// Every form of operator delete ends here, dropping the size and alignment, since __libc_free
// takes only the pointer.
void release(void *pointer) noexcept {
    note(audio_rules::Call::Free);
    __libc_free(pointer);
}

} // namespace

namespace audio_rules {

// Scopes do not nest: the destructor clears the flag outright, so closing an inner scope stops the
// counting for the rest of the outer one.
AudioWork::AudioWork() noexcept {
    insideAudioWork = true;
}
AudioWork::~AudioWork() {
    insideAudioWork = false;
}

unsigned long forbiddenCalls(Call call) {
    return forbidden[static_cast<int>(call)].load();
}

bool hooksInstalled() {
    return lockFound;
}

} // namespace audio_rules

extern "C" {

// malloc, calloc, realloc and the aligned forms all count as Malloc, once per call whatever the
// size.
void *malloc(size_t size) noexcept {
    note(audio_rules::Call::Malloc);
    return __libc_malloc(size);
}
void *calloc(size_t count, size_t size) noexcept {
    note(audio_rules::Call::Malloc);
    return __libc_calloc(count, size);
}
void *realloc(void *pointer, size_t size) noexcept {
    note(audio_rules::Call::Malloc);
    return __libc_realloc(pointer, size);
}
void *memalign(size_t alignment, size_t size) noexcept {
    note(audio_rules::Call::Malloc);
    return __libc_memalign(alignment, size);
}
void *aligned_alloc(size_t alignment, size_t size) noexcept {
    note(audio_rules::Call::Malloc);
    return __libc_memalign(alignment, size);
}
// On failure this returns ENOMEM and leaves *out untouched.
int posix_memalign(void **out, size_t alignment, size_t size) noexcept {
    note(audio_rules::Call::Malloc);
    void *pointer = __libc_memalign(alignment, size);
    if (!pointer) return ENOMEM;
    *out = pointer;
    return 0;
}
// A call is counted even when the pointer is null.
void free(void *pointer) noexcept {
    note(audio_rules::Call::Free);
    __libc_free(pointer);
}

int pthread_mutex_lock(pthread_mutex_t *mutex) noexcept {
    note(audio_rules::Call::MutexLock);
    return systemMutexLock()(mutex);
}

} // extern "C"

void *operator new(size_t size) {
    return allocate(size, audio_rules::Call::OperatorNew);
}
void *operator new[](size_t size) {
    return allocate(size, audio_rules::Call::OperatorNew);
}
// The nothrow forms return null on failure rather than throwing.
void *operator new(size_t size, const std::nothrow_t &) noexcept {
    note(audio_rules::Call::OperatorNew);
    return __libc_malloc(size == 0 ? 1 : size);
}
void *operator new[](size_t size, const std::nothrow_t &) noexcept {
    note(audio_rules::Call::OperatorNew);
    return __libc_malloc(size == 0 ? 1 : size);
}
void *operator new(size_t size, std::align_val_t alignment) {
    return allocateAligned(size, alignment);
}
void *operator new[](size_t size, std::align_val_t alignment) {
    return allocateAligned(size, alignment);
}
void operator delete(void *pointer) noexcept {
    release(pointer);
}
void operator delete[](void *pointer) noexcept {
    release(pointer);
}
void operator delete(void *pointer, size_t) noexcept {
    release(pointer);
}
void operator delete[](void *pointer, size_t) noexcept {
    release(pointer);
}
void operator delete(void *pointer, std::align_val_t) noexcept {
    release(pointer);
}
void operator delete[](void *pointer, std::align_val_t) noexcept {
    release(pointer);
}
void operator delete(void *pointer, size_t, std::align_val_t) noexcept {
    release(pointer);
}
void operator delete[](void *pointer, size_t, std::align_val_t) noexcept {
    release(pointer);
}
