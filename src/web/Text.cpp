#include "web/Text.h"
