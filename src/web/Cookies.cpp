#include "web/Cookies.h"
