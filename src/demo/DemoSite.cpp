#include "demo/DemoSite.h"
