// A small JSON reader for the tool's answers: enough of RFC 8259 to read any valid document.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct JsonMember;

struct JsonValue {
    enum class Kind { Null, Bool, Number, String, Array, Object };
    Kind kind = Kind::Null;
    std::string text; // String, or a Number as written
    std::vector<JsonValue> items; // Array
    // A vector of a type still incomplete here, which a pair of it could not be.
    std::vector<JsonMember> members; // Object, in document order

    // The member's value, or null when there is none or this is not an object.
    const JsonValue* Member(std::string_view name) const;
};

struct JsonMember {
    std::string name;
    JsonValue value;
};

// The document, or nothing with error set (and the byte offset where reading stopped).
std::optional<JsonValue> ParseJson(std::string_view text, std::string& error);
