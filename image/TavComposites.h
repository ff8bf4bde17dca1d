// Reading and writing the composite items through a container: which form is read and how every
// form is kept in step.
#pragma once

#include "image/TavMetadata.h"
#include "registry/MwgComposites.h"

#include <string>
#include <string_view>
#include <vector>

namespace TAVLib {

// The item as the guidelines read it: the EXIF form when it holds a text that is not blank, else
// the IPTC form, else the XMP form (of a language alternative, the default language). One item
// for the single-valued kinds; none when no form holds a value. A digest of the IPTC block is not
// consulted: the IPTC form counts as current whenever it is there.
std::vector<std::string> ReadComposite(const CTavMetadata& metadata, const TavMwgComposite& composite);

// Sets the EXIF and XMP forms, and the IPTC form when the container holds any IPTC (a photo
// without IPTC gets none, as the guidelines ask). No items removes every form. A language
// alternative keeps its other languages. False, saying why in error, when the items do not fit
// the kind (a rating outside -1 to 5, a date not "YYYY:MM:DD HH:MM:SS", several items of a text);
// nothing is changed then.
bool WriteComposite(CTavMetadata& metadata, const TavMwgComposite& composite, const std::vector<std::string>& items,
                    std::string* error = nullptr);

// After an edit of EXIF tags (the changed entries of edited, already merged into metadata), the
// IPTC and XMP forms of the texts and lists whose EXIF form it changed follow the new EXIF value,
// so that an Artist set in one place does not leave an old dc:creator for other programs to show.
void FollowExifEdits(CTavMetadata& metadata, const CTavMetadata& edited);

// Whether the items fit the composite's kind; why not in error.
bool CheckCompositeItems(const TavMwgComposite& composite, const std::vector<std::string>& items,
                         std::string* error = nullptr);

// A composite's text: the items of a list joined by "; ", else the one item.
std::string CompositeText(const std::vector<std::string>& items);
// The items of a text: a list is split at "; ", another kind is the whole text; an empty text has none.
std::vector<std::string> CompositeItems(const TavMwgComposite& composite, std::string_view text);

} // namespace TAVLib
