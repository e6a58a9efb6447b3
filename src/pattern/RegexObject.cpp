#include "pattern/RegexObject.h"
