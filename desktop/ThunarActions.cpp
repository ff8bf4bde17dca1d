#include "desktop/ThunarActions.h"

#include "desktop/RegistrationEntries.h"

#include <QXmlStreamReader>

#include <vector>

namespace {

struct TextRange {
    qsizetype begin = 0;
    qsizetype end = 0;
};

struct ActionsLayout {
    std::vector<TextRange> ownActions;
    qsizetype closingTag = -1; // where "</actions>" starts
};

// Offsets into the document of our <action> elements and of the root's closing tag.
std::optional<ActionsLayout> ScanActions(const QString& document)
{
    QXmlStreamReader reader(document);
    ActionsLayout layout;
    TextRange action;
    bool ownAction = false;
    // The reader reports exact offsets only at the end of a tag (it reads ahead after text), and
    // a tag's '<' is the last one before that end.
    const auto tagStart = [&] { return document.lastIndexOf(u'<', reader.characterOffset() - 1); };
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement()) {
            if (reader.name() == u"action") {
                action.begin = tagStart();
                ownAction = false;
            } else if (reader.name() == u"unique-id") {
                ownAction = IsOwnThunarActionId(reader.readElementText().trimmed());
            }
        } else if (reader.isEndElement()) {
            if (reader.name() == u"action" && ownAction) {
                action.end = reader.characterOffset();
                layout.ownActions.push_back(action);
                ownAction = false;
            } else if (reader.name() == u"actions") {
                layout.closingTag = tagStart();
            }
        }
    }
    if (reader.hasError() || layout.closingTag < 0)
        return std::nullopt;
    return layout;
}

bool IsBlank(QChar c) { return c == u' ' || c == u'\t'; }

// A range grown to whole lines when it is alone on its lines, so that removing it leaves no gap.
TextRange WholeLines(const QString& document, TextRange range)
{
    qsizetype begin = range.begin;
    while (begin > 0 && IsBlank(document[begin - 1]))
        --begin;
    if (begin > 0 && document[begin - 1] != u'\n')
        return range;
    qsizetype end = range.end;
    while (end < document.size() && IsBlank(document[end]))
        ++end;
    if (end < document.size() && document[end] == u'\n')
        return {begin, end + 1};
    return end == document.size() ? TextRange{begin, end} : range;
}

} // namespace

std::optional<QString> WithoutOwnThunarActions(const QString& document)
{
    const std::optional<ActionsLayout> layout = ScanActions(document);
    if (!layout)
        return std::nullopt;
    QString result = document;
    for (auto action = layout->ownActions.rbegin(); action != layout->ownActions.rend(); ++action) {
        const TextRange lines = WholeLines(document, *action);
        result.remove(lines.begin, lines.end - lines.begin);
    }
    return result;
}

std::optional<QString> WithOwnThunarActions(const QString& document, const QString& actions)
{
    std::optional<QString> result = WithoutOwnThunarActions(document);
    if (!result)
        return std::nullopt;
    qsizetype at = ScanActions(*result)->closingTag;
    qsizetype lineStart = at;
    while (lineStart > 0 && IsBlank((*result)[lineStart - 1]))
        --lineStart;
    if (lineStart == 0 || (*result)[lineStart - 1] == u'\n')
        at = lineStart;
    else
        result->insert(at++, u'\n');
    result->insert(at, actions);
    return result;
}
