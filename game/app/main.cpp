#include "game/app/AppController.h"
#include "game/app/AppDelegate.h"

// The one application object, made before main as the engine expects.
static AppDelegate sharedApplication;

int main(int argc, char** argv)
{
    return AppController::getInstance()->run(argc, argv);
}
