#include "core/TavTranslate.h"

#include <libintl.h>

namespace TAVLib {

const char* Translate(const char* english) { return dgettext("tagrove", english); }

} // namespace TAVLib
