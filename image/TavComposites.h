// Reading and writing the composite items through a container: which form is read and how every
// form is kept in step.
#pragma once

#include "image/TavMetadata.h"
#include "registry/MwgComposites.h"

#include <string>
#include <string_view>
#include <vector>

namespace TAVLib {

class CTagsRegNodeTag;

// The item as the guidelines read it (see TavMwgComposite): of a language alternative, the default
// language; a stale IPTC text cut at its dataset's bound is taken whole from XMP where XMP holds it
// so. One item for the single-valued kinds; none when the form read holds no value.
std::vector<std::string> ReadComposite(const CTavMetadata& metadata, const TavMwgComposite& composite);
// Whether that reading would have taken the XMP form, which the file's packet could not give: the
// item is then unknown rather than empty.
bool ReadsUnreadableXmp(const CTavMetadata& metadata, const TavMwgComposite& composite);

// Sets the EXIF and XMP forms, and the IPTC form when the container holds any IPTC (a photo
// without IPTC gets none, as the guidelines ask). No items removes every form. A language
// alternative gets exactly the languages given: the default text first, then "lang=TAG text" items;
// its other languages go. A date sets every part of every form and removes the parts it does not
// give; an IPTC time needs a zone, given or stored, and is removed without one. An IPTC text longer
// than its dataset holds is cut there at a character boundary, and a warning in warnings says so;
// the other forms keep it whole. False, saying why in error, when the items do not fit the kind
// (see CheckCompositeItems); nothing is changed then.
bool WriteComposite(CTavMetadata& metadata, const TavMwgComposite& composite, const std::vector<std::string>& items,
                    std::string* error = nullptr, std::vector<std::string>* warnings = nullptr);

// After an edit of EXIF tags (the changed entries of edited, already merged into metadata), the
// IPTC and XMP forms of the texts and lists whose EXIF form it changed follow the new EXIF value,
// so that an Artist set in one place does not leave an old dc:creator for other programs to show.
void FollowExifEdits(CTavMetadata& metadata, const CTavMetadata& edited);

// Before IPTC is written anew with a new digest into a file whose digest was stale: the XMP form of
// every item whose XMP form the edit left alone takes the IPTC reading, so that the item reads the
// same once the digest matches; where the IPTC form holds nothing, the XMP value stays.
void ReconcileStaleIptc(CTavMetadata& metadata);

// Whether the items fit the composite's kind: one text (a language alternative's languages after
// it, each tag of BCP 47's form), a rating from -1 to 5, a date "YYYY:MM:DD[ HH:MM:SS[.ss][±HH:MM]]";
// why not in error.
bool CheckCompositeItems(const TavMwgComposite& composite, const std::vector<std::string>& items,
                         std::string* error = nullptr);

// A composite's text: the items of a list joined by "; " (an item holding "; " or starting with a
// quote in quotes), else the one item.
std::string CompositeText(const TavMwgComposite& composite, const std::vector<std::string>& items);
// The items of a text, read the same way; a language alternative's text is split where "; lang="
// starts another language. An empty text has none.
std::vector<std::string> CompositeItems(const TavMwgComposite& composite, std::string_view text);

// Why XMP items cannot be stored: a "lang=" item whose tag is not of BCP 47's form; empty when none.
std::string LanguageProblem(const std::vector<std::string>& items);
// Why the text cannot go into the tag as it is: an IPTC text longer than its dataset holds ("40
// bytes, but this dataset holds at most 32"), or an XMP item in a language whose tag is malformed;
// empty when it can.
std::string TagTextProblem(const CTagsRegNodeTag& tag, std::string_view text);

} // namespace TAVLib
