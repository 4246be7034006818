#include "Texture.h"
