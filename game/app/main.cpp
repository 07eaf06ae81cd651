#include "game/app/AppController.h"
#include "game/app/AppDelegate.h"

#include "engine/foundation/Lasting.h"

#ifdef __GLIBC__
#include <malloc.h>
#endif

// The one application object, made before main as the engine expects. It is never destroyed:
// the program's end is over when main returns (AppController::run), and a destructor run by
// exit would reach services exit may already have destroyed.
static engine::Lasting<AppDelegate> sharedApplication;

int main(int argc, char** argv)
{
#ifdef __GLIBC__
    // Big short-lived buffers (each sheet's decoded pixels during the splash, ...) come from the
    // heap and are reused, instead of each being a new mapping whose every page faults on its
    // first write; up to 64 MB freed at the heap's top stays for the next one. Start-up takes
    // about a sixth fewer page faults for about 1 MB more resident memory.
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
#endif
    return AppController::getInstance()->run(argc, argv);
}
