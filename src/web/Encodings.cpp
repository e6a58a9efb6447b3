#include "web/Encodings.h"
