/*
 * Reports the version that the build defines; a build without it stops with an error.
 */
#include "catalogue/ProgramInfo.h"

#ifndef VELMORA_VERSION
#error "the build passes VELMORA_VERSION"
#endif

const char* ProgramVersion()
{
    return VELMORA_VERSION;
}
