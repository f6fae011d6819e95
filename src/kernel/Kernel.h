#pragma once
// The kernel interface is public (hosts implement or pass it in); the kernel's
// own users keep including it from here, with the design types beside it.
#include "kernel/Design.h"
#include "kovexplr/Kernel.h"
