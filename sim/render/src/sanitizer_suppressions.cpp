// Built into every program that uses the renderer when the sanitizers are on.
// Fontconfig, which pango uses to find fonts, leaks a few pattern objects once per
// process while it loads its configuration; the leak checker would fail every
// program that draws text for memory that is not ours to free.

// Default visibility: the sanitizer runtime looks the hook up in the program.
extern "C" __attribute__((visibility("default"))) const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}
