#include "game/ui/PVLayer.h"
