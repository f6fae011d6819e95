// The public way to the kernel stand-in: hosts see only SuiteKernel.
#include "kovexplr/SuiteKernel.h"

#include "kernel/RealKernel.h"

namespace kov::kernel {

std::unique_ptr<SuiteKernel> createSuiteKernel() { return std::make_unique<RealKernel>(); }

}  // namespace kov::kernel
