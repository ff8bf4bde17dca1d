/*
 * Turns a tinyxml2 document into the text of the exchange file. PrintXmlDocument walks the
 * top-level nodes; AppendNode and AppendElement then call each other down the tree, all appending
 * to one string passed by reference. The depth they carry sets only the indentation, and names are
 * written as they stand, while attribute values and text go through AppendEscaped.
 */
#include "exchange/XmlPrinter.h"

#include "exchange/ExchangeText.h"

#include <tinyxml2.h>

#include <cstdio>
#include <string_view>

namespace TAVLib {

namespace {

constexpr std::string_view kLineEnd = "\r\n";

// The cast keeps a char above 0x7F from turning negative and printing as eight hex digits. With at
// most two digits the longest result, such as "&#x0D;" would be, fits the buffer with its
// terminator; a CR gives "&#xD;".
void AppendCharacterReference(std::string& out, char c)
{
    char reference[8];
    std::snprintf(reference, sizeof reference, "&#x%X;", static_cast<unsigned char>(c));
    out += reference;
}

// A CR would come back as LF (line ends are normalised on reading), and a text of white space
// alone would not come back at all, so both are written as character references.
void AppendEscaped(std::string& out, std::string_view text, bool inAttribute)
{
    // Also true for an empty text, but then the loop writes nothing. For two spaces the result is
    // "&#x20; ": one reference at the start is enough to make the text count as more than white
    // space.
    const bool onlyWhiteSpace = text.find_first_not_of(kExchangeWhiteSpace) == std::string_view::npos;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '&')
            out += "&amp;";
        else if (c == '<')
            out += "&lt;";
        else if (c == '>')
            out += "&gt;";
        else if (c == '"' && inAttribute)
            out += "&quot;";
        else if (c == '\r' || (i == 0 && onlyWhiteSpace))
            AppendCharacterReference(out, c);
        else
            out += c;
    }
}

void AppendIndent(std::string& out, int depth) { out.append(static_cast<size_t>(depth) * 4, ' '); }

// Leaves the tag open, because only the caller knows whether " />" or ">" has to follow.
void AppendStartTag(std::string& out, const tinyxml2::XMLElement& element)
{
    out += '<';
    out += element.Name();
    for (const tinyxml2::XMLAttribute* a = element.FirstAttribute(); a; a = a->Next()) {
        out += ' ';
        out += a->Name();
        out += "=\"";
        AppendEscaped(out, a->Value(), true);
        out += '"';
    }
}

void AppendEndTag(std::string& out, const tinyxml2::XMLElement& element)
{
    out += "</";
    out += element.Name();
    out += '>';
    out += kLineEnd;
}

// Declared ahead because AppendElement and AppendNode call each other.
void AppendNode(std::string& out, const tinyxml2::XMLNode& node, int depth);

void AppendElement(std::string& out, const tinyxml2::XMLElement& element, int depth)
{
    AppendStartTag(out, element);
    const tinyxml2::XMLNode* first = element.FirstChild();
    if (!first) {
        out += " />";
        out += kLineEnd;
    } else if (first->ToText() && !first->NextSibling()) {
        // No line end or indentation may be added here: it would become part of the text when the
        // file is read again.
        out += '>';
        AppendEscaped(out, first->Value(), false);
        AppendEndTag(out, element);
    } else {
        out += '>';
        out += kLineEnd;
        for (const tinyxml2::XMLNode* child = first; child; child = child->NextSibling())
            AppendNode(out, *child, depth + 1);
        AppendIndent(out, depth);
        AppendEndTag(out, element);
    }
}

// The exported documents hold a declaration, elements and text only.
void AppendNode(std::string& out, const tinyxml2::XMLNode& node, int depth)
{
    AppendIndent(out, depth);
    if (const tinyxml2::XMLElement* element = node.ToElement()) {
        // AppendElement ends its own line, so falling through would add an empty one.
        AppendElement(out, *element, depth);
        return;
    }
    if (node.ToDeclaration()) {
        out += "<?";
        out += node.Value();
        out += "?>";
    } else {
        AppendEscaped(out, node.Value(), false);
    }
    out += kLineEnd;
}

} // namespace

std::string PrintXmlDocument(const tinyxml2::XMLDocument& document)
{
    std::string out;
    for (const tinyxml2::XMLNode* node = document.FirstChild(); node; node = node->NextSibling())
        AppendNode(out, *node, 0);
    return out;
}

} // namespace TAVLib
