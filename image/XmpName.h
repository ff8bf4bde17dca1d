// The name of an XMP property as the engine reports it ("History[1]/stEvt:action"), kept as the
// name of the property it lies inside plus the rest ("/stEvt:action"): the names of a deep
// structure share their ancestors' text instead of each repeating it, so they take room in
// proportion to the packet.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace TAVLib {

class CTavXmpName {
public:
    CTavXmpName() = default;
    explicit CTavXmpName(std::string_view name) : CTavXmpName({}, name) {}
    // holder's name followed by rest.
    CTavXmpName(const CTavXmpName& holder, std::string_view rest);

    bool empty() const { return !m_node; }
    size_t size() const { return m_node ? m_node->size : 0; }
    // The whole name, made anew on each call.
    std::string Text() const;

    friend bool operator==(const CTavXmpName& name, std::string_view text) { return name.Text() == text; }

private:
    struct Node {
        std::shared_ptr<const Node> holder;
        std::string rest;
        size_t size;
    };
    std::shared_ptr<const Node> m_node;
};

// Names the properties of one namespace in the engine's order, where a structure's fields follow
// the property that holds them, each by the nearest earlier one it lies inside ("History[1]" in
// "History[1]/stEvt:action", "History" in "History[1]").
class CTavXmpNames {
public:
    CTavXmpName Next(std::string_view property);
    void Restart();

private:
    struct Holder {
        CTavXmpName name;
        size_t length;
    };
    // The earlier properties that the previous one lies inside, and the previous one: each a start
    // of the previous one's text.
    std::vector<Holder> m_holders;
    std::string m_previous;
};

} // namespace TAVLib
