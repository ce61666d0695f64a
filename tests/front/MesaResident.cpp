// Sanitizer builds only: Mesa's GL and EGL libraries keep a few allocations for the life of the
// process, and SDL unloads them when it closes its video subsystem; their globals (and libGL's
// thread-local context, which LeakSanitizer walks) are then gone,
// so LeakSanitizer reports those blocks as leaked from an unknown module (nothing it can be told
// to suppress). Loading the libraries once more here, never to be closed, keeps them mapped: the
// blocks stay reachable and no suppression is needed, so every leak of ours still shows.
#include <dlfcn.h>

#include <initializer_list>

namespace {

struct MesaResident {
    MesaResident() {
        for (const char* lib : {"libEGL.so.1", "libEGL_mesa.so.0", "libGL.so.1", "libGLdispatch.so.0", "libglapi.so.0", "libgbm.so.1",
                                "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so"})
            dlopen(lib, RTLD_NOW | RTLD_GLOBAL | RTLD_NODELETE);  // a missing one only loses its name
    }
} resident;

}  // namespace
