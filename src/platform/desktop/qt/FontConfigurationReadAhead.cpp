#include "platform/desktop/qt/FontConfigurationReadAhead.h"

#include <fontconfig/fontconfig.h>
#include <pthread.h>

namespace wl::desktop::qt {

FontConfigurationReadAhead::FontConfigurationReadAhead()
    : reader_([] {
          pthread_setname_np(pthread_self(), "fontconfig");
          // Loading twice at once is safe: fontconfig keeps whichever copy is installed first.
          FcInit();
      }) {}

FontConfigurationReadAhead::~FontConfigurationReadAhead() {
    reader_.join();
}

}  // namespace wl::desktop::qt
