// The sound server's client library talks to the server through a shared-memory ring whose
// synchronisation the thread sanitizer cannot see (the library is not instrumented, and the other
// side is another process). Its reports are about that library, not about this program.
#if defined(__SANITIZE_THREAD__)
extern "C" const char *__tsan_default_suppressions() {
    return "called_from_lib:libpulsecommon-16.1.so\n"
           "race:libpulsecommon\n"
           "race:libpulse.so\n";
}
#endif
