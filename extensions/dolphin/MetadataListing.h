// What `tagrove show --json` prints for one image, arranged as the page shows it.
#pragma once

#include <QString>
#include <QVector>

struct MetadataRow {
    QString title;
    QString display;
};

struct MetadataGroup {
    QString title;
    QVector<MetadataRow> rows;
};

struct MetadataFamily {
    QString title;
    QVector<MetadataGroup> groups;
};

// Families and their groups in the order the tool printed them.
using MetadataListing = QVector<MetadataFamily>;

// False when output is not the tool's JSON for exactly one image.
bool ParseShowJson(const QByteArray& output, MetadataListing& listing);
