// Reports about the sound server's client library, not about this program.
//
// Thread sanitizer: the library talks to the server through a shared-memory ring whose
// synchronisation it cannot see (the library is not instrumented, the other side is another
// process).
// Leak sanitizer: SDL's device-hotplug watcher asks the library about each source that appears
// (parecord's monitor stream makes one) and never releases the operation object.
#if defined(__SANITIZE_THREAD__)
extern "C" const char *__tsan_default_suppressions() {
    return "called_from_lib:libpulsecommon-16.1.so\n"
           "race:libpulsecommon\n"
           "race:libpulse.so\n"
           // Follows from the first line: the library's mutex is locked out of sight, so waiting
           // on its condition looks like unlocking a mutex nobody holds.
           "mutex:libpulse.so\n";
}
#endif

#if defined(__SANITIZE_ADDRESS__)
extern "C" const char *__lsan_default_suppressions() {
    return "leak:libpulse.so\n";
}
#endif
