/*
 * Builds names as chains of shared, immutable nodes: a stack of enclosing properties picks the
 * node a new name extends, and reading a name walks its chain.
 */
#include "image/XmpName.h"


namespace TAVLib {

CTavXmpName::CTavXmpName(const CTavXmpName& holder, std::string_view rest)
{
    if (holder.empty() && rest.empty())
        return;
    m_node = std::make_shared<const Node>(Node{holder.m_node, std::string(rest), holder.size() + rest.size()});
}

std::string CTavXmpName::Text() const
{
    // Nodes link only to their holder, so the text fills from its end: in "History[1]", "[1]" goes
    // to 7, then "History" to 0.
    std::string text(size(), '\0');
    size_t end = text.size();
    for (const Node* node = m_node.get(); node; node = node->holder.get()) {
        end -= node->rest.size();
        text.replace(end, node->rest.size(), node->rest);
    }
    return text;
}

CTavXmpName CTavXmpNames::Next(std::string_view property)
{
    // The separator check keeps "History" from holding "HistoryLog", whose character at 7 is 'L'.
    const auto inside = [&](size_t length) {
        return property.size() > length && property.substr(0, length) == std::string_view(m_previous).substr(0, length) &&
               (property[length] == '/' || property[length] == '[');
    };
    while (!m_holders.empty() && !inside(m_holders.back().length))
        m_holders.pop_back();
    const CTavXmpName name = m_holders.empty()
                                 ? CTavXmpName(property)
                                 : CTavXmpName(m_holders.back().name, property.substr(m_holders.back().length));
    // Pushed even when nothing lies inside it; the next call then pops it.
    m_holders.push_back({name, property.size()});
    m_previous = property;
    return name;
}

void CTavXmpNames::Restart()
{
    m_holders.clear();
    m_previous.clear();
}

} // namespace TAVLib
