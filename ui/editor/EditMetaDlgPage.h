// The base of the editor's pages: a table of fields, each a labelled control bound to one tag,
// loaded from the edited container, exchanged with its control, tracked, reverted and written back.
#pragma once

#include "core/TavVar.h"

#include <QWidget>

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

class QAbstractButton;
class QCheckBox;
class QDialog;
class QGridLayout;
class QLabel;
class QToolButton;

namespace TAVLib {
class CTavMetadata;
class CTagsRegNodeTag;
struct TavMwgComposite;
} // namespace TAVLib

// Text: an edit the user types in; Paragraph: one of several lines. Enum: a drop-down of the tag's
// enumeration. Time: a time of day that may be absent. DateTime and Coordinate: a read-only edit filled
// through the row's dialog button. Keywords: a list typed one per line or separated by commas.
// Rating: 0 to 5 stars, or none.
enum class FieldKind { Text, Paragraph, Enum, Time, DateTime, Coordinate, Keywords, Rating };

struct FieldDef {
    // With the & of its keyboard shortcut; without it, the control's accessible name. In English, marked
    // for the catalogue with the context "CEditMetaDlgPage", and shown in the user's language.
    const char* label;
    // A tag, or a composite item ("/Mwg/...") whose EXIF, IPTC and XMP forms the field keeps in step.
    const char* tagPath;
    FieldKind kind;
    // What a text the tag refuses should have been, told to the user; null for any text.
    const char* expects = nullptr;
};

struct FieldRecord {
    const FieldDef* def = nullptr;
    // 0 when the registry does not know the path: such a field is never loaded or written.
    uint32_t tagId = 0;
    // Set instead of the tag id for a composite item, whose values are its items.
    const TAVLib::TavMwgComposite* composite = nullptr;
    QWidget* edit = nullptr;
    QToolButton* revert = nullptr;
    // The DateTime and Coordinate rows' dialog button.
    QToolButton* action = nullptr;
    // The Time rows' "has a value" state, which a time picker cannot hold.
    QCheckBox* timeSet = nullptr;
    // Private clones: the container's values are never changed in place.
    TAVLib::CTavVarPtr current;
    TAVLib::CTavVarPtr loaded;
    std::vector<std::string> currentItems;
    std::vector<std::string> loadedItems;
    bool modified = false;
    // The text the last load put into a text edit; saving it unchanged keeps the value as it is,
    // so a shown text that rounds (locale dates, coordinates) never replaces the exact value.
    std::string shownText;
};

// The label in the user's language, without the &.
QString PlainLabel(const FieldDef& def);

class CEditMetaDlgPage : public QWidget {
    Q_OBJECT
public:
    // Runs a modal dialog and returns its result; tests replace it to drive dialogs directly.
    using DialogRunner = std::function<int(QDialog&)>;

    // The fields load from the container now; it must outlive the page.
    CEditMetaDlgPage(TAVLib::CTavMetadata& container, const QString& title, std::span<const FieldDef> fields,
                     QWidget* parent = nullptr);

    const QString& Title() const { return m_title; }

    // Saving reads every control into its field in table order and stops at the first failure.
    bool ExchangeAll(bool save);
    // After a successful save: what the fields say together (a coordinate needs its hemisphere).
    virtual bool CheckFields() { return true; }
    // Writes the modified fields into the container, marked changed; an empty value removes the tag.
    void ApplyFields();
    // The control whose exchange failed last, or null, and what the page told the user about it.
    QWidget* FailedControl() const { return m_failedControl; }
    QString FailedMessage() const;

    FieldRecord* FindByEdit(const QWidget* edit);
    FieldRecord* FindByRevert(const QAbstractButton* revert);
    FieldRecord* FindByTag(uint32_t tagId);

    void SetDialogRunner(DialogRunner runner) { m_runDialog = std::move(runner); }

    // Shows what the user typed on another page, into the field of the tag path, in this page's text
    // fields for the same item (that tag, or a composite item and its EXIF form). Such a field
    // counts as edited unless the text is the one it loaded.
    void FollowText(const char* tagPath, const QString& text);

signals:
    // The user typed into, or reverted, the text field of the tag path.
    void TextEdited(const char* tagPath, const QString& text);

protected:
    // The row's dialog button was pressed.
    virtual void EditField(FieldRecord& field);

    int RunDialog(QDialog& dialog) { return m_runDialog(dialog); }
    // Gives the field a new value from a dialog: shown, marked modified, revert enabled.
    void SetFieldValue(FieldRecord& field, const TAVLib::CTavVarPtr& value);
    std::vector<FieldRecord>& MutableFields() { return m_fields; }
    // Refuses the page's fields: beeps, names the problem on the page and keeps the control for focus.
    bool Refuse(QWidget* control, const QString& message);
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void AddField(const FieldDef& def, int row, QGridLayout* grid);
    QWidget* CreateControl(FieldRecord& field);
    void LoadFields();
    void ConnectChanges(FieldRecord& field);
    void OnControlChanged(QWidget* edit);
    bool ExchangeField(FieldRecord& field, bool save);
    bool ExchangeText(FieldRecord& field, bool save);
    bool ExchangeItems(FieldRecord& field, bool save);
    bool ExchangeEnum(FieldRecord& field, bool save);
    bool ExchangeTime(FieldRecord& field, bool save);
    // Loads one field into its control without marking anything.
    void LoadField(FieldRecord& field);
    void FillEnumCombo(FieldRecord& field);
    void ClearProblem();
    void MarkModified(FieldRecord& field, bool modified);
    void RevertField(FieldRecord& field);
    void UpdateRevertButtons();
    const TAVLib::CTagsRegNodeTag* NodeOf(const FieldRecord& field) const;
    QString LoadedText(const FieldRecord& field) const;
    void ReportTextEdited(const FieldRecord& field);

    TAVLib::CTavMetadata& m_container;
    QString m_title;
    std::vector<FieldRecord> m_fields;
    std::unordered_map<const QObject*, size_t> m_byEdit;
    std::unordered_map<const QObject*, size_t> m_byRevert;
    std::unordered_map<uint32_t, size_t> m_byTag;
    QWidget* m_failedControl = nullptr;
    // Says why the last save was refused, under the fields; hidden when there is nothing to say.
    QLabel* m_problem = nullptr;
    // Clear while values are being loaded into controls, so loading never marks a field modified.
    bool m_exchangeReady = false;
    // Set while another page's text is shown, so that it is not reported back.
    bool m_following = false;
    DialogRunner m_runDialog;
};
