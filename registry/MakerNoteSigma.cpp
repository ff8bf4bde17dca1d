// Sigma (49): every entry is text.
#include "registry/MakerNoteRows.h"

namespace TAVLib {

// Rows for group 49. Settings such as WhiteBalance are stored as text here, so they need no value
// list like Fujifilm's. The IDs have gaps, so a row's position says nothing about its tag number.
constexpr TavTagRow kSigmaRows[] = {
    {0x0002, "SerialNumber", TavTypeAscii},
    {0x0003, "DriveMode", TavTypeAscii},
    {0x0004, "ResolutionMode", TavTypeAscii},
    {0x0005, "AutofocusMode", TavTypeAscii},
    {0x0006, "FocusSetting", TavTypeAscii},
    {0x0007, "WhiteBalance", TavTypeAscii},
    {0x000a, "LensRange", TavTypeAscii},
    {0x000b, "ColorSpace", TavTypeAscii},
    {0x0015, "AdjustmentMode", TavTypeAscii},
    {0x0017, "Firmware", TavTypeAscii},
    {0x0018, "Software", TavTypeAscii},
    {0x0019, "AutoBracket", TavTypeAscii},
};

} // namespace TAVLib
