/*
 * Reads a JSON text into a tree of JsonValue by recursive descent. ParseJson makes a JsonReader,
 * whose Document reads one value and accepts nothing but white space after it. The read methods
 * share one position that moves through the text, and the first failure ends the whole reading
 * with its message and byte offset.
 */
#include "extensions/fmcore/JsonValue.h"

#include "core/TavTextUtil.h"

#include <cstdint>

namespace {

// Deeper documents are refused rather than recursed into.
constexpr int MaxDepth = 64;

// m_at never passes the end of the text, which the substr calls rely on. A read method that
// returns false has left a message in m_error.
class JsonReader {
public:
    explicit JsonReader(std::string_view text) : m_text(text) {}

    // An empty text gives "unexpected end at byte 0". A partly built value is discarded on
    // failure.
    std::optional<JsonValue> Document(std::string& error)
    {
        JsonValue value;
        SkipSpace();
        if (ReadValue(value, 0)) {
            SkipSpace();
            if (m_at == m_text.size())
                return value;
            m_error = "text after the document";
        }
        error = m_error + " at byte " + std::to_string(m_at);
        return std::nullopt;
    }

private:
    bool Fail(const char* what)
    {
        // The first message stays, as it is the most exact: ReadObject's "expected a member name"
        // does not replace "unterminated string" from ReadString.
        if (m_error.empty())
            m_error = what;
        return false;
    }

    void SkipSpace()
    {
        while (m_at < m_text.size() && (m_text[m_at] == ' ' || m_text[m_at] == '\t' || m_text[m_at] == '\n' || m_text[m_at] == '\r'))
            ++m_at;
    }

    // White space stays skipped even when c does not follow.
    bool Take(char c)
    {
        SkipSpace();
        if (m_at < m_text.size() && m_text[m_at] == c) {
            ++m_at;
            return true;
        }
        return false;
    }

    bool TakeWord(std::string_view word)
    {
        if (m_text.substr(m_at, word.size()) != word)
            return false;
        m_at += word.size();
        return true;
    }

    bool ReadValue(JsonValue& value, int depth)
    {
        SkipSpace();
        if (m_at >= m_text.size())
            return Fail("unexpected end");
        const char c = m_text[m_at];
        if (c == '{' || c == '[') {
            // The outermost container comes with depth 0, so 64 may be nested and the 65th is
            // refused.
            if (depth >= MaxDepth)
                return Fail("nested too deeply");
            return c == '{' ? ReadObject(value, depth + 1) : ReadArray(value, depth + 1);
        }
        if (c == '"') {
            value.kind = JsonValue::Kind::String;
            return ReadString(value.text);
        }
        if (TakeWord("true") || TakeWord("false")) {
            value.kind = JsonValue::Kind::Bool;
            return true;
        }
        // The kind stays as it was, so value must come in fresh, with its default of Null.
        if (TakeWord("null"))
            return true;
        value.kind = JsonValue::Kind::Number;
        return ReadNumber(value.text);
    }

    // Starts on the opening brace. Repeated names are all kept. After a comma a name must follow,
    // so {"a":1,} is refused.
    bool ReadObject(JsonValue& value, int depth)
    {
        value.kind = JsonValue::Kind::Object;
        ++m_at;
        if (Take('}'))
            return true;
        do {
            SkipSpace();
            std::string name;
            JsonValue member;
            if (m_at >= m_text.size() || m_text[m_at] != '"' || !ReadString(name))
                return Fail("expected a member name");
            if (!Take(':'))
                return Fail("expected ':'");
            if (!ReadValue(member, depth))
                return false;
            value.members.push_back({std::move(name), std::move(member)});
        } while (Take(','));
        return Take('}') || Fail("expected ',' or '}'");
    }

    bool ReadArray(JsonValue& value, int depth)
    {
        value.kind = JsonValue::Kind::Array;
        ++m_at;
        if (Take(']'))
            return true;
        do {
            // Read in place, in the new last element. In [1,] the bracket after the comma reaches
            // ReadNumber, which finds no number there and fails.
            if (!ReadValue(value.items.emplace_back(), depth))
                return false;
        } while (Take(','));
        return Take(']') || Fail("expected ',' or ']'");
    }

    // The number stays as written, so no digits are lost to a conversion here.
    bool ReadNumber(std::string& out)
    {
        const size_t start = m_at;
        while (m_at < m_text.size() && std::string_view("+-0123456789.eE").find(m_text[m_at]) != std::string_view::npos)
            ++m_at;
        out = m_text.substr(start, m_at - start);
        return m_at > start || Fail("unexpected character");
    }

    bool ReadHex4(uint32_t& code)
    {
        if (m_at + 4 > m_text.size())
            return Fail("short \\u escape");
        code = 0;
        for (int i = 0; i < 4; ++i) {
            const char c = m_text[m_at++];
            const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
            if (digit < 0)
                return Fail("bad \\u escape");
            code = code << 4 | static_cast<uint32_t>(digit);
        }
        return true;
    }

    // A \u escape, joining a surrogate pair; a lone surrogate becomes U+FFFD.
    bool ReadUnicodeEscape(std::string& out)
    {
        uint32_t code;
        if (!ReadHex4(code))
            return false;
        // A high surrogate followed by another escape may be a pair: D83D and DE00 give 0x10000 +
        // (0x3D << 10) + 0x200 = 0x1F600.
        if (code >= 0xD800 && code <= 0xDBFF && m_text.substr(m_at, 2) == "\\u") {
            const size_t back = m_at;
            m_at += 2;
            uint32_t low;
            if (!ReadHex4(low))
                return false;
            if (low >= 0xDC00 && low <= 0xDFFF)
                code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
            else
                m_at = back;
        }
        TAVLib::AppendUtf8(out, code >= 0xD800 && code <= 0xDFFF ? 0xFFFD : code);
        return true;
    }

    // Starts on the opening quote and appends to out, which must therefore come in empty.
    bool ReadString(std::string& out)
    {
        ++m_at;
        while (m_at < m_text.size()) {
            const char c = m_text[m_at++];
            if (c == '"')
                return true;
            if (static_cast<unsigned char>(c) < 0x20)
                return Fail("control character in a string");
            if (c != '\\') {
                out += c;
                continue;
            }
            if (m_at >= m_text.size())
                break;
            const char escape = m_text[m_at++];
            // The two strings run in parallel: "n" is at index 5 of Plain, and index 5 of Meaning
            // is the line feed.
            constexpr std::string_view Plain = "\"\\/bfnrt", Meaning = "\"\\/\b\f\n\r\t";
            if (const size_t index = Plain.find(escape); index != std::string_view::npos)
                out += Meaning[index];
            else if (escape != 'u')
                return Fail("bad escape");
            else if (!ReadUnicodeEscape(out))
                return false;
        }
        return Fail("unterminated string");
    }

    // A view, so the text must outlive the reader; the values hold copies.
    std::string_view m_text;
    size_t m_at = 0;
    std::string m_error;
};

} // namespace

// Of repeated names the first wins. The pointer leads into members and is good only while that
// vector stays unchanged.
const JsonValue* JsonValue::Member(std::string_view name) const
{
    for (const auto& [memberName, value] : members)
        if (memberName == name)
            return &value;
    return nullptr;
}

std::optional<JsonValue> ParseJson(std::string_view text, std::string& error)
{
    return JsonReader(text).Document(error);
}
