/*
 * Moves photos and their metadata between disk and the tests, and counts the beeps the editor
 * makes. A photo copy is opened and loaded afresh for each question asked of it, so answers come
 * from the file and not from memory; a save goes to a second file that then takes the copy's
 * place. Looking up tags by path needs the registry to be built first. Trouble with copying,
 * loading or saving ends the test program through qFatal.
 */
#include "EditorTestSupport.h"

#include "registry/TagsRegistry.h"
#include "ui/editor/EditorBeep.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>

using namespace TAVLib;

namespace EditorTests {

namespace {

// Global because CountBeep is a plain function with no object to count in. Two counters alive at
// once would share it.
int g_beeps = 0;

void CountBeep() { ++g_beeps; }

} // namespace

void UseTagRegistry()
{
    static CTagsRegistryServer registry;
    // The static makes the build run on the first call only; the comma expression just gives it a
    // value to keep.
    static const bool built = (BuildTagRegistry(registry), true);
    (void)built;
}

PhotoCopy::PhotoCopy(const char* samplePath)
{
    const QString source = QStringLiteral(TAGROVE_TEST_DATA "/samples/") + QString::fromUtf8(samplePath);
    const QString target = m_folder.filePath(QFileInfo(source).fileName());
    if (!QFile::copy(source, target))
        qFatal("cannot copy %s", qPrintable(source));
    // QFile::copy also copies the permissions, so a read-only sample would give a copy that cannot
    // be changed.
    QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
    m_path = target.toStdString();
}

CTavImagePtr PhotoCopy::Open() const
{
    CTavImagePtr image = OpenImage(m_path);
    if (!image || image->Load() != 0)
        qFatal("cannot load %s", m_path.c_str());
    return image;
}

void PhotoCopy::SaveEdits(const CTavMetadata& working) const
{
    CTavImagePtr image = Open();
    image->GetMetadata()->MergeChanged(working);
    const std::string saved = m_path + ".saved";
    // The order protects the copy: it is removed only after the save has succeeded, and it has to
    // be removed before the rename, since QFile::rename does not overwrite.
    if (image->Save(saved) != 0 || !QFile::remove(QString::fromStdString(m_path)) ||
        !QFile::rename(QString::fromStdString(saved), QString::fromStdString(m_path)))
        qFatal("cannot save %s", m_path.c_str());
}

std::string PhotoCopy::TagText(const char* tagPath) const
{
    std::string text;
    Open()->GetMetadata()->GetValueText(GetTagRegistry()->GetTagId(tagPath), text);
    return text;
}

bool PhotoCopy::HasTag(const char* tagPath) const
{
    return bool(Open()->GetMetadata()->FindEntry(GetTagRegistry()->GetTagId(tagPath)));
}

QString PhotoCopy::ExivValue(const char* key) const
{
    QProcess exiv2;
    exiv2.start(QStringLiteral("exiv2"), {QStringLiteral("-Pv"), QStringLiteral("-K"), QString::fromUtf8(key),
                                          QString::fromStdString(m_path)});
    if (!exiv2.waitForFinished())
        qFatal("exiv2 did not run");
    return QString::fromUtf8(exiv2.readAllStandardOutput()).trimmed();
}

CTavMetadataPtr WorkingCopy(const CTavImage& image)
{
    CTavMetadataPtr working = MakeTav<CTavMetadata>();
    working->Assign(*image.GetMetadata());
    return working;
}

BeepCounter::BeepCounter()
{
    g_beeps = 0;
    ReplaceBeep(&CountBeep);
}

BeepCounter::~BeepCounter() { ReplaceBeep(nullptr); }

int BeepCounter::Count() const { return g_beeps; }

QString AccessibleName(QWidget* widget)
{
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
    return accessible ? accessible->text(QAccessible::Name) : QString();
}

void SaveScreenshot(QWidget& window, const char* name)
{
    const QString folder = qEnvironmentVariable("TAGROVE_SCREENSHOT_DIR");
    if (folder.isEmpty())
        return;
    window.show();
    if (!QTest::qWaitForWindowExposed(&window) ||
        !window.grab().save(QDir(folder).filePath(QString::fromUtf8(name) + QStringLiteral(".png"))))
        qWarning("no screenshot %s in %s", name, qPrintable(folder));
}

} // namespace EditorTests
