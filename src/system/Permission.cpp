#include "system/Permission.h"

namespace wl::system {

void Permission::enableLaunchAtStartup() {}

}  // namespace wl::system
