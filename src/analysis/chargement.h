// Reading moved to src/lecture/; this name stays for the window code until it follows.
#pragma once

#include "lecture/chargement.h"
