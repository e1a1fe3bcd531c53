// Leak-checker defaults for every test binary: leaks inside the system libraries that SDL's video start-up
// loads (D-Bus, X11, Mesa) and fontconfig's process-wide configuration are not ours to fix and would hide
// real ones in the report.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libdbus-1.so\n"
           "leak:libX11.so\n"
           "leak:libGLX\n"
           "leak:libGL.so\n"
           "leak:libgallium\n"
           "leak:swrast_dri.so\n"
           "leak:libfontconfig.so\n"
           "leak:libLLVM\n";
}
