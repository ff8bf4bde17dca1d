// Texts meant for people, in the user's language where the "tagrove" catalogue has them.
#pragma once

namespace TAVLib {

// The text in the language of the user's LC_MESSAGES, else as given.
const char* Translate(const char* english);
// Marks a text kept in a table for the catalogue; Translate it where it is shown.
constexpr const char* ToTranslate(const char* english) { return english; }

} // namespace TAVLib
