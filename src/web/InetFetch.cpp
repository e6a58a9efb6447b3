#include "web/InetFetch.h"
