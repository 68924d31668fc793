// Fontconfig, under the widgets' fonts, keeps its caches for the process's life; LeakSanitizer would
// report them at exit.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
