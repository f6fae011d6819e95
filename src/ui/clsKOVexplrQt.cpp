// The public class over the component's own Qt desktop and windows.
#include <memory>

#include "kovexplr/clsKOVexplr.h"
#include "ui/QtDesktop.h"

clsKOVexplr::clsKOVexplr(kov::kernel::Kernel& kernel) : clsKOVexplr(kernel, std::make_unique<kov::ui::QtDesktop>()) {}
