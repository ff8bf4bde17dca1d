// Sony (50): the rows are named by number; the engine has no names for them either.
#include "registry/MakerNoteRows.h"

namespace TAVLib {

constexpr TavTagRow kSonyRows[] = {
    {0x2000, "0x2000", TavTypeUndefined},
    {0x9001, "0x9001", TavTypeUndefined},
    {0x9002, "0x9002", TavTypeUndefined},
    {0x9003, "0x9003", TavTypeUndefined},
    {0x9004, "0x9004", TavTypeUndefined},
    {0x9005, "0x9005", TavTypeUndefined},
    {0x9006, "0x9006", TavTypeUndefined},
    {0x9007, "0x9007", TavTypeUndefined},
    {0x9008, "0x9008", TavTypeUndefined},
};

} // namespace TAVLib
