/* Preloaded into the program by the monkey test. Mesa's software driver (swrast_dri.so) keeps
 * two small blocks reachable only from its own data, and is unloaded when the GL context goes;
 * the leak check at exit then reports them with the allocating code already unmapped, so no
 * suppression can name the library. Keeping the driver mapped until exit keeps those blocks
 * reachable, so leak checking stays on for everything else. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <link.h>
#include <string.h>

int dlclose(void* handle)
{
    static int (*next)(void*) = NULL;
    struct link_map* map = NULL;
    if (handle != NULL && dlinfo(handle, RTLD_DI_LINKMAP, &map) == 0 && map != NULL &&
        map->l_name != NULL && strstr(map->l_name, "/dri/") != NULL &&
        strstr(map->l_name, "_dri.so") != NULL) {
        return 0;
    }
    if (next == NULL) {
        next = (int (*)(void*))dlsym(RTLD_NEXT, "dlclose");
    }
    return next != NULL ? next(handle) : -1;
}
