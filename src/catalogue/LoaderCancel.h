// How a loader learns that its run was stopped: the FetchCancel bound to the
// calling thread (FetchCancelScope) was cancelled. Its requests then end at
// once with an empty answer, and the loader ends without telling its port.
#pragma once

#include "net/InetFetch.h"

inline bool LoaderCancelled()
{
    const auto token = FetchCancelScope::current();
    return token && token->cancelled();
}
