#include "game/play/Game.h"
#include <SDL.h>
