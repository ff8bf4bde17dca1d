#include "core/TavTranslate.h"

#include <libintl.h>

namespace TAVLib {

const char* Translate(const char* english)
{
    // Our texts go out as UTF-8 whatever the character set of the process's locale.
    [[maybe_unused]] static const bool utf8 = bind_textdomain_codeset("tagrove", "UTF-8") != nullptr;
    return dgettext("tagrove", english);
}

} // namespace TAVLib
