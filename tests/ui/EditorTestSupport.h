// Shared pieces of the editor's widget tests: the registry, photo copies, saving through the
// library, beep counting and finding controls the way assistive tools do.
#pragma once

#include "image/TavImage.h"

#include <QAccessible>
#include <QLabel>
#include <QTemporaryDir>
#include <QWidget>

#include <string>

// In a namespace of their own: every widget test program compiles all the *Support files.
namespace EditorTests {

// Builds the tag registry once per test program.
void UseTagRegistry();

// A copy of a sample photo (path under tests/data/samples) in its own temporary folder.
class PhotoCopy {
public:
    explicit PhotoCopy(const char* samplePath);
    const std::string& Path() const { return m_path; }
    // The photo as the library loads it.
    TAVLib::CTavImagePtr Open() const;
    // Merges the working copy's changes into the image loaded from the copy and saves it in place of
    // the copy, as the viewer does after OK.
    void SaveEdits(const TAVLib::CTavMetadata& working) const;
    // The value text the library reads back from the saved copy; empty when the tag is absent.
    std::string TagText(const char* tagPath) const;
    bool HasTag(const char* tagPath) const;
    // The datum's raw value as the exiv2 program prints it ("48/1 51/1 24/1"); empty when absent.
    QString ExivValue(const char* key) const;

private:
    QTemporaryDir m_folder;
    std::string m_path;
};

// A working copy of an image's metadata, as the viewer hands it to the editor.
TAVLib::CTavMetadataPtr WorkingCopy(const TAVLib::CTavImage& image);

// Counts beeps while it lives.
class BeepCounter {
public:
    BeepCounter();
    ~BeepCounter();
    BeepCounter(const BeepCounter&) = delete;
    BeepCounter& operator=(const BeepCounter&) = delete;
    int Count() const;
};

QString AccessibleName(QWidget* widget);

// With TAGROVE_SCREENSHOT_DIR set, shows the window and saves a picture of it there as NAME.png.
void SaveScreenshot(QWidget& window, const char* name);

// The child of root of type T whose accessible name is name, or else the one a label with that text
// is the buddy of (on Linux a combo box's accessible name is its current text; its label names it).
template <class T>
T* FindNamed(QWidget* root, const QString& name)
{
    for (T* child : root->findChildren<T*>()) {
        if (AccessibleName(child) == name)
            return child;
    }
    for (QLabel* label : root->findChildren<QLabel*>()) {
        if (label->text().remove(QLatin1Char('&')) == name && qobject_cast<T*>(label->buddy()))
            return qobject_cast<T*>(label->buddy());
    }
    return nullptr;
}

} // namespace EditorTests
