// Leak-checker defaults for every test binary: leaks inside the system libraries that SDL's video and audio
// start-up loads (D-Bus, X11 and its extensions, Wayland, Mesa, the sound servers) and fontconfig's
// process-wide configuration are not ours to fix and would hide real ones in the report.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libdbus-1.so\n"
           "leak:libX11.so\n"
           "leak:libGLX\n"
           "leak:libGL.so\n"
           "leak:libgallium\n"
           "leak:swrast_dri.so\n"
           "leak:libfontconfig.so\n"
           "leak:libLLVM\n"
           "leak:libXext.so\n"
           "leak:libXcursor.so\n"
           "leak:libXi.so\n"
           "leak:libXrandr.so\n"
           "leak:libxcb\n"
           "leak:libxkbcommon.so\n"
           "leak:libdecor\n"
           "leak:libwayland\n"
           "leak:libEGL\n"
           "leak:libudev.so\n"
           "leak:libpulse\n"
           "leak:libasound.so\n"
           "leak:libsndio.so\n"
           "leak:libsensors.so\n"
           "leak:libdrm\n";
}

#include <dlfcn.h>

#include <cstdlib>

namespace {

// SDL and the GL driver load system libraries at run time and unload them when they shut down. What those
// libraries keep for the whole process is then reported as a leak "in an unknown module", which no rule
// above can name, and the report depends on timing. Held loaded for good, they keep their names.
__attribute__((constructor)) void KeepSystemLibrariesLoaded() {
    const char* libraries[] = {
        "libX11.so.6", "libXext.so.6", "libXcursor.so.1", "libXi.so.6", "libXfixes.so.3", "libXrandr.so.2", "libXss.so.1",
        "libxkbcommon.so.0", "libdbus-1.so.3", "libGL.so.1", "libGLX_mesa.so.0", "libEGL.so.1", "libdecor-0.so.0",
        "libwayland-client.so.0", "libudev.so.1", "libpulse.so.0", "libasound.so.2", "libsndio.so.7",
        // Mesa's software driver and what it loads; a window's GL context unloads them.
        "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so", "libsensors.so.5", "libelf.so.1", "libpciaccess.so.0", "libdrm.so.2"};
    for (const char* library : libraries)
        dlopen(library, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    // With its driver kept, the software rasteriser's worker threads (one a processor) could still be ending
    // when the leak checker stops every thread at exit, which can crash the checker: it draws in the test's
    // own thread instead. A setting of the caller's own is kept.
    setenv("LP_NUM_THREADS", "0", 0);
}

} // namespace
