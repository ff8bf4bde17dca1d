/*
 * Turns the tool's flat JSON list of tags into families, groups and rows, creating each family and
 * group when its title first appears.
 */
#include "MetadataListing.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

namespace {

// Finds or appends the item with this title. The reference holds only until the next append to the
// same vector.
template <typename Item>
Item& Named(QVector<Item>& items, const QString& title)
{
    const auto found = std::find_if(items.begin(), items.end(), [&](const Item& item) { return item.title == title; });
    if (found != items.end())
        return *found;
    items.push_back(Item{title, {}});
    return items.back();
}

} // namespace

bool ParseShowJson(const QByteArray& output, MetadataListing& listing)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(output, &error);
    if (error.error != QJsonParseError::NoError || !document.isArray() || document.array().size() != 1)
        return false;
    const QJsonValue tags = document.array().first().toObject().value(QLatin1String("tags"));
    if (!tags.isArray())
        return false;
    // Cleared only after the checks, so a rejected output leaves the listing as it was.
    listing.clear();
    for (const QJsonValue& value : tags.toArray()) {
        const QJsonObject tag = value.toObject();
        MetadataFamily& family = Named(listing, tag.value(QLatin1String("family")).toString());
        Named(family.groups, tag.value(QLatin1String("group")).toString())
            .rows.push_back({tag.value(QLatin1String("title")).toString(), tag.value(QLatin1String("display")).toString()});
    }
    return true;
}
