/*
 * Builds one row per entry of a field table and moves values between the metadata container, a
 * record per field and the controls. Each record holds the value as loaded and a current one; a
 * field with a composite uses item lists, the others a single tag value. A change in a control
 * only marks its record as modified. ExchangeAll(true) then reads the controls into the current
 * values and must succeed before ApplyFields writes the modified ones to the container. While
 * m_exchangeReady is false, changes to controls count as the code's own and mark nothing.
 */
#include "ui/editor/EditMetaDlgPage.h"

#include "image/TavComposites.h"
#include "image/TavMetadata.h"
#include "registry/TagsRegistry.h"
#include "ui/editor/EditorBeep.h"
#include "ui/editor/EditorIcons.h"
#include "ui/editor/ReadOnlyEditAccessible.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTimeEdit>
#include <QToolButton>

#include <QKeyEvent>

#include <algorithm>
#include <cstring>
#include <limits>

using namespace TAVLib;

namespace {

constexpr int kLabelColumn = 0;
constexpr int kControlColumn = 1;
constexpr int kActionColumn = 2;
constexpr int kRevertColumn = 3;
// The least width of the control column, in average characters of the page's font.
constexpr int kControlChars = 30;
constexpr int kParagraphLines = 3;
constexpr int kKeywordLines = 3;
// The spin box's step below the first star stands for no rating.
constexpr int kNoRating = -1;
constexpr int kMaxRating = 5;

const char* const kTimeFormat = "HH:mm:ss";

// The picker shows whole seconds: a stored "14:27:07.2" shows as 14:27:07 (and stays as stored
// unless the row is edited).
QTime TimeOfDay(const std::string& text)
{
    static const QRegularExpression pattern(QStringLiteral("^\\s*(\\d{1,2}):(\\d{1,2}):(\\d{1,2})(\\.\\d*)?\\s*$"));
    const QRegularExpressionMatch match = pattern.match(QString::fromStdString(text));
    // The pattern admits numbers no clock shows: "25:00:00" matches, but gives an invalid QTime,
    // which callers treat as no time.
    return match.hasMatch() ? QTime(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt())
                            : QTime();
}

bool HasDialogButton(FieldKind kind) { return kind == FieldKind::DateTime || kind == FieldKind::Coordinate; }

bool IsMultiLine(FieldKind kind) { return kind == FieldKind::Paragraph || kind == FieldKind::Keywords; }

// The kinds whose text is passed on through TextEdited and taken over in FollowText; keywords and
// ratings are left out.
bool IsTypedText(FieldKind kind) { return kind == FieldKind::Text || kind == FieldKind::Paragraph; }

// Whether the field shows the item at the tag path: the same tag, or a composite item and its EXIF
// form (the General page's Artist and the Description page's Creator).
bool ShowsSameItem(const FieldRecord& field, const char* tagPath)
{
    // The first path may be null, as when there is no EXIF form, and then matches nothing; the
    // second must not be.
    const auto same = [](const char* path, const char* other) { return path && std::strcmp(path, other) == 0; };
    const TavMwgComposite* other = FindMwgComposite(tagPath);
    return same(field.def->tagPath, tagPath) || (field.composite && same(field.composite->exifPath, tagPath)) ||
           (other && same(other->exifPath, field.def->tagPath));
}

// What the field's control holds as text; a rating's number, or nothing for none.
QString ControlText(const QWidget* control)
{
    if (const auto* line = qobject_cast<const QLineEdit*>(control))
        return line->text();
    if (const auto* lines = qobject_cast<const QPlainTextEdit*>(control))
        return lines->toPlainText();
    // The spin box's minimum, -1, stands for no rating and reads as empty, while 0 is a rating and
    // reads as "0".
    if (const auto* stars = qobject_cast<const QSpinBox*>(control))
        return stars->value() == stars->minimum() ? QString() : QString::number(stars->value());
    return {};
}

// A rating beyond the stars or between two shows as the nearest one (and stays as stored unless edited).
void ShowText(QWidget* control, const QString& text)
{
    if (auto* line = qobject_cast<QLineEdit*>(control))
        line->setText(text);
    else if (auto* lines = qobject_cast<QPlainTextEdit*>(control))
        lines->setPlainText(text);
    else if (auto* stars = qobject_cast<QSpinBox*>(control)) {
        bool number = false;
        const double value = text.toDouble(&number);
        // "3.5" rounds to 4 and "7" is held at 5 by the spin box's range. A text that is no number
        // shows as no rating.
        stars->setValue(number ? qRound(value) : stars->minimum());
    }
}

// A text with a line break holds one keyword per line, so a keyword may contain a comma; a text of
// one line is split at its commas. Blank keywords are dropped, the order is kept.
std::vector<std::string> KeywordItems(const QString& text)
{
    // "Paris, France" on one line gives two keywords; the same text followed by a line break gives
    // one.
    const bool perLine = text.contains(QLatin1Char('\n'));
    std::vector<std::string> items;
    for (const QString& keyword : text.split(perLine ? QLatin1Char('\n') : QLatin1Char(','))) {
        if (const QString trimmed = keyword.trimmed(); !trimmed.isEmpty())
            items.push_back(trimmed.toStdString());
    }
    return items;
}

// The inverse of KeywordItems: one keyword per line, so that commas inside keywords survive when
// the text is read again.
QString KeywordText(const std::vector<std::string>& items)
{
    QStringList lines;
    for (const std::string& item : items)
        lines << QString::fromStdString(item);
    // A single keyword with a comma keeps a line break, so that it reads back as one keyword.
    const bool needsBreak = lines.size() == 1 && lines.front().contains(QLatin1Char(','));
    return lines.join(QLatin1Char('\n')) + (needsBreak ? QStringLiteral("\n") : QString());
}

QToolButton* MakeIconButton(QWidget* parent, EditorIcon icon, const QString& name)
{
    auto* button = new QToolButton(parent);
    button->setIcon(LoadEditorIcon(icon));
    button->setAccessibleName(name);
    button->setToolTip(name);
    return button;
}

} // namespace

// The label without its shortcut marks, for messages, tooltips and accessible names.
QString PlainLabel(const FieldDef& def) { return CEditMetaDlgPage::tr(def.label).remove(QLatin1Char('&')); }

// Rows are built first, then values loaded, then shown, since each step uses what the one before
// has set up. The dialog runner is held as a function, with a modal exec as the default.
CEditMetaDlgPage::CEditMetaDlgPage(CTavMetadata& container, const QString& title, std::span<const FieldDef> fields,
                                   QWidget* parent)
    : QWidget(parent), m_container(container), m_title(title), m_runDialog([](QDialog& dialog) { return dialog.exec(); })
{
    auto* grid = new QGridLayout(this);
    grid->setColumnStretch(kControlColumn, 1);
    // Room for a date and time or a coordinate in the locale's long forms.
    grid->setColumnMinimumWidth(kControlColumn, fontMetrics().averageCharWidth() * kControlChars);
    m_fields.reserve(fields.size());
    for (const FieldDef& def : fields)
        AddField(def, static_cast<int>(m_fields.size()), grid);
    m_problem = new QLabel(this);
    m_problem->setObjectName(QStringLiteral("problem"));
    m_problem->setWordWrap(true);
    m_problem->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_problem->hide();
    // Hidden until Refuse fills it; it spans all four columns below the last field.
    grid->addWidget(m_problem, static_cast<int>(m_fields.size()), kLabelColumn, 1, kRevertColumn + 1);
    // An empty row underneath takes spare height, so that single-line rows stay together at the
    // top.
    grid->setRowStretch(static_cast<int>(m_fields.size()) + 1, 1);
    LoadFields();
    ExchangeAll(false);
    UpdateRevertButtons();
}

// Appends the field's record, creates its widgets and registers them for the lookups. The
// composite and the tag id must be set before CreateControl, because filling an enum's list needs
// the tag's registry node.
void CEditMetaDlgPage::AddField(const FieldDef& def, int row, QGridLayout* grid)
{
    FieldRecord& field = m_fields.emplace_back();
    field.def = &def;
    field.composite = FindMwgComposite(def.tagPath);
    // A composite is read and written as a whole through its own functions, so no tag id is looked
    // up for it.
    if (const CTagsRegistryServer* registry = GetTagRegistry(); registry && !field.composite)
        field.tagId = registry->GetTagId(def.tagPath);
    const QString name = PlainLabel(def);

    auto* label = new QLabel(tr(def.label), this);
    // The returned widget goes in the grid, while field.edit is the one that holds the value. They
    // differ for a time, whose picker sits in a box beside its check box.
    QWidget* control = CreateControl(field);
    label->setBuddy(field.edit);
    // Explicit as well: a buddy names only controls that are its siblings, and the time picker is not.
    field.edit->setAccessibleName(name);
    grid->addWidget(label, row, kLabelColumn, IsMultiLine(def.kind) ? Qt::AlignTop : Qt::Alignment());
    grid->addWidget(control, row, kControlColumn, def.kind == FieldKind::Rating ? Qt::AlignLeft : Qt::Alignment());
    // The rows of several lines take the room the dialog is given.
    if (IsMultiLine(def.kind))
        grid->setRowStretch(row, 1);
    if (HasDialogButton(def.kind)) {
        const EditorIcon icon = def.kind == FieldKind::DateTime ? EditorIcon::Clock : EditorIcon::Globe;
        field.action = MakeIconButton(this, icon, tr("Edit %1").arg(name));
        field.action->setObjectName(QStringLiteral("edit:") + QString::fromUtf8(def.tagPath));
        grid->addWidget(field.action, row, kActionColumn);
    }
    field.revert = MakeIconButton(this, EditorIcon::Undo, tr("Revert %1").arg(name));
    field.revert->setObjectName(QStringLiteral("revert:") + QString::fromUtf8(def.tagPath));
    grid->addWidget(field.revert, row, kRevertColumn, IsMultiLine(def.kind) ? Qt::AlignTop : Qt::Alignment());

    // The maps store positions in m_fields, and the button handlers capture a position or a
    // widget, so none of them depends on a record's address.
    const size_t index = m_fields.size() - 1;
    m_byEdit[field.edit] = index;
    m_byRevert[field.revert] = index;
    m_byTag[field.tagId] = index;
    ConnectChanges(field);
    connect(field.revert, &QToolButton::clicked, this, [this, revert = field.revert] {
        RevertField(*FindByRevert(revert));
        UpdateRevertButtons();
    });
    if (field.action)
        connect(field.action, &QToolButton::clicked, this, [this, index] { EditField(m_fields[index]); });
}

// Creates the control for the field's kind and sets field.edit, which the later steps rely on.
// Signals are connected afterwards, so filling a combo box here marks nothing as modified.
QWidget* CEditMetaDlgPage::CreateControl(FieldRecord& field)
{
    const QString objectName = QString::fromUtf8(field.def->tagPath);
    switch (field.def->kind) {
    case FieldKind::Enum: {
        auto* combo = new QComboBox(this);
        field.edit = combo;
        FillEnumCombo(field);
        break;
    }
    case FieldKind::Time: {
        auto* box = new QWidget(this);
        auto* row = new QHBoxLayout(box);
        row->setContentsMargins(0, 0, 0, 0);
        field.timeSet = new QCheckBox(tr("Set"), box);
        field.timeSet->setAccessibleName(tr("Set %1").arg(PlainLabel(*field.def)));
        field.timeSet->setObjectName(QStringLiteral("set:") + objectName);
        auto* picker = new QTimeEdit(box);
        picker->setDisplayFormat(QString::fromLatin1(kTimeFormat));
        // Without the tick there is no time to store, so the picker can be used only while "Set"
        // is checked.
        connect(field.timeSet, &QCheckBox::toggled, picker, &QTimeEdit::setEnabled);
        row->addWidget(field.timeSet);
        row->addWidget(picker, 1);
        field.edit = picker;
        field.edit->setObjectName(objectName);
        // Returns early because the layout needs the box, while the object name belongs to the
        // picker.
        return box;
    }
    case FieldKind::Paragraph:
    case FieldKind::Keywords: {
        auto* edit = new QPlainTextEdit(this);
        // Tab moves on as in every other field; Enter starts a new line.
        edit->setTabChangesFocus(true);
        if (field.def->kind == FieldKind::Keywords)
            edit->setPlaceholderText(tr("One keyword per line, or several separated by commas"));
        const int lines = field.def->kind == FieldKind::Keywords ? kKeywordLines : kParagraphLines;
        // Frame and document margin count twice, for top and bottom; without them the last line
        // would be cut off.
        const int margins = 2 * (edit->frameWidth() + static_cast<int>(edit->document()->documentMargin()));
        edit->setMinimumHeight(edit->fontMetrics().lineSpacing() * lines + margins);
        // Its own size hint is far taller than a few lines; the layout gives it the minimum and spare room.
        edit->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Ignored);
        field.edit = edit;
        break;
    }
    case FieldKind::Rating: {
        auto* stars = new QSpinBox(this);
        // One step below 0 is added for no rating, shown as "(none)" through the special text of
        // the minimum.
        stars->setRange(kNoRating, kMaxRating);
        stars->setSpecialValueText(tr("(none)"));
        field.edit = stars;
        break;
    }
    case FieldKind::Text:
    case FieldKind::DateTime:
    case FieldKind::Coordinate: {
        const bool readOnly = field.def->kind != FieldKind::Text;
        QLineEdit* edit = readOnly ? new CReadOnlyLineEdit(this) : new QLineEdit(this);
        // Whatever the tag holds is kept: the image's save says when it is too long for the file.
        edit->setMaxLength(std::numeric_limits<int>::max());
        // The keys that open a drop-down open the row's dialog instead of pressing OK.
        if (readOnly)
            edit->installEventFilter(this);
        field.edit = edit;
        break;
    }
    }
    field.edit->setObjectName(objectName);
    return field.edit;
}

// Connects the signal that fits the control's class. The handler captures the widget and finds the
// record through it.
void CEditMetaDlgPage::ConnectChanges(FieldRecord& field)
{
    QWidget* edit = field.edit;
    const auto changed = [this, edit] { OnControlChanged(edit); };
    if (auto* line = qobject_cast<QLineEdit*>(edit))
        connect(line, &QLineEdit::textChanged, this, changed);
    else if (auto* lines = qobject_cast<QPlainTextEdit*>(edit))
        connect(lines, &QPlainTextEdit::textChanged, this, changed);
    else if (auto* stars = qobject_cast<QSpinBox*>(edit))
        connect(stars, &QSpinBox::valueChanged, this, changed);
    else if (auto* combo = qobject_cast<QComboBox*>(edit))
        connect(combo, &QComboBox::currentIndexChanged, this, changed);
    else if (auto* picker = qobject_cast<QTimeEdit*>(edit)) {
        connect(picker, &QTimeEdit::timeChanged, this, changed);
        // Ticking or clearing "Set" changes the value even when the picker's time stays the same.
        connect(field.timeSet, &QCheckBox::toggled, this, changed);
    }
}

// Marks the field only; its text is not checked or stored until ExchangeAll(true). Typing
// therefore never raises a refusal.
void CEditMetaDlgPage::OnControlChanged(QWidget* edit)
{
    if (!m_exchangeReady)
        return;
    if (FieldRecord* field = FindByEdit(edit)) {
        MarkModified(*field, true);
        UpdateRevertButtons();
        ReportTextEdited(*field);
    }
}

// Silent while a text is being taken over, or two pages that show the same item would send it back
// and forth.
void CEditMetaDlgPage::ReportTextEdited(const FieldRecord& field)
{
    if (!m_following && IsTypedText(field.def->kind))
        emit TextEdited(field.def->tagPath, ControlText(field.edit));
}

// The loaded value as the control would show it, empty when there is none or it has no text form.
// FollowText compares against it.
QString CEditMetaDlgPage::LoadedText(const FieldRecord& field) const
{
    if (field.composite)
        return QString::fromStdString(CompositeText(*field.composite, field.loadedItems));
    std::string text;
    const CTagsRegNodeTag* node = NodeOf(field);
    if (!field.loaded || !node || !node->ValueToText(field.loaded.Get(), text))
        text.clear();
    return QString::fromStdString(text);
}

// Takes over a text typed for the same item elsewhere. Showing it runs OnControlChanged, which
// marks the field as modified; if the text is back at the loaded one, RevertField clears that
// mark, so that typing a change and undoing it leaves nothing to write.
void CEditMetaDlgPage::FollowText(const char* tagPath, const QString& text)
{
    for (FieldRecord& field : m_fields) {
        if (!IsTypedText(field.def->kind) || !ShowsSameItem(field, tagPath) || ControlText(field.edit) == text)
            continue;
        m_following = true;
        ShowText(field.edit, text);
        if (text == LoadedText(field))
            RevertField(field);
        m_following = false;
    }
    UpdateRevertButtons();
}

// Fills the records from the container. A field without a tag id or entry keeps no value.
void CEditMetaDlgPage::LoadFields()
{
    for (FieldRecord& field : m_fields) {
        if (field.composite) {
            field.loadedItems = ReadComposite(m_container, *field.composite);
            field.currentItems = field.loadedItems;
            continue;
        }
        const MetadataPosition position = m_container.FindEntry(field.tagId);
        if (!field.tagId || !position)
            continue;
        if (const CTavVarPtr& value = m_container.GetEntry(position).value) {
            // Two clones: ExchangeEnum changes the current value in place, which must reach
            // neither the container's value nor the one kept for reverting.
            field.current = value->Clone();
            field.loaded = value->Clone();
        }
    }
}

// Writes modified fields only, so a value that its control shows rounded or not at all stays as
// stored unless the row is edited. The current value is null for a field that was emptied.
void CEditMetaDlgPage::ApplyFields()
{
    for (const FieldRecord& field : m_fields) {
        if (!field.modified)
            continue;
        // The items were checked when the control was read, so every form is written.
        if (field.composite)
            WriteComposite(m_container, *field.composite, field.currentItems);
        else if (field.tagId)
            m_container.SetValue(field.tagId, field.current);
    }
}

bool CEditMetaDlgPage::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    // The Enter key of the number pad carries the keypad modifier; with Shift, Ctrl or Alt the key
    // goes its usual way.
    const bool opens = key->modifiers() == Qt::NoModifier || key->modifiers() == Qt::KeypadModifier;
    const bool dialogKey = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter || key->key() == Qt::Key_Space ||
                           key->key() == Qt::Key_F4;
    FieldRecord* field = FindByEdit(qobject_cast<QWidget*>(watched));
    if (!opens || !dialogKey || !field || !field->action)
        return QWidget::eventFilter(watched, event);
    EditField(*field);
    // Consumes the key, so that Enter doesn't go on to the dialog's default button.
    return true;
}

// Saving stops at the first refused field, so the problem label shows one message and later fields
// are not read. An earlier problem is cleared first.
bool CEditMetaDlgPage::ExchangeAll(bool save)
{
    if (save)
        ClearProblem();
    m_exchangeReady = false;
    const bool exchanged = std::ranges::all_of(m_fields, [&](FieldRecord& field) { return ExchangeField(field, save); });
    // Ready again even after a failure: edits made to fix a refused field must still count.
    m_exchangeReady = true;
    return exchanged;
}

bool CEditMetaDlgPage::ExchangeField(FieldRecord& field, bool save)
{
    switch (field.def->kind) {
    case FieldKind::Enum:
        return ExchangeEnum(field, save);
    case FieldKind::Time:
        return ExchangeTime(field, save);
    case FieldKind::Text:
    case FieldKind::Paragraph:
    case FieldKind::DateTime:
    case FieldKind::Coordinate:
    case FieldKind::Keywords:
    case FieldKind::Rating:
        break;
    }
    // The kinds that are shown as text share two paths: item lists for a composite, a single tag
    // value for the rest.
    return field.composite ? ExchangeItems(field, save) : ExchangeText(field, save);
}

// Shows one field's current value without marking it as modified. The earlier state of the flag is
// restored rather than set to true, so the call also works inside a larger exchange.
void CEditMetaDlgPage::LoadField(FieldRecord& field)
{
    const bool ready = m_exchangeReady;
    m_exchangeReady = false;
    ExchangeField(field, false);
    m_exchangeReady = ready;
}

// Null without a registry or tag id, which is the case for composites; ExchangeText and
// ExchangeTime then leave the field alone and report success.
const CTagsRegNodeTag* CEditMetaDlgPage::NodeOf(const FieldRecord& field) const
{
    const CTagsRegistryServer* registry = GetTagRegistry();
    return registry && field.tagId ? registry->FindTagNodeById(field.tagId) : nullptr;
}

bool CEditMetaDlgPage::ExchangeText(FieldRecord& field, bool save)
{
    const CTagsRegNodeTag* node = NodeOf(field);
    if (!node)
        return true;
    if (save) {
        const QString shown = ControlText(field.edit);
        const std::string text = shown.toStdString();
        if (text.empty()) {
            // An emptied control means no value, not an empty text.
            field.current = nullptr;
        } else if (!field.current || text != field.shownText) {
            CTavVarPtr value;
            if (node->CreateValueFromText(value, text))
                field.current = value;
            else if (field.modified)
                return Refuse(field.edit, tr("%1: \"%2\" cannot be stored. %3")
                                              .arg(PlainLabel(*field.def), shown,
                                                   field.def->expects ? tr(field.def->expects)
                                                                      : tr("Enter a value of this field's kind.")));
        }
        return true;
    }
    std::string text;
    if (!field.current || !node->ValueToText(field.current.Get(), text))
        text.clear();
    // Remembered for the comparison when saving.
    field.shownText = text;
    ShowText(field.edit, QString::fromStdString(text));
    return true;
}

bool CEditMetaDlgPage::ExchangeItems(FieldRecord& field, bool save)
{
    const bool keywords = field.def->kind == FieldKind::Keywords;
    if (!save) {
        ShowText(field.edit, keywords ? KeywordText(field.currentItems)
                                      : QString::fromStdString(CompositeText(*field.composite, field.currentItems)));
        return true;
    }
    const QString shown = ControlText(field.edit);
    std::vector<std::string> items = keywords ? KeywordItems(shown) : CompositeItems(*field.composite, shown.toStdString());
    std::string why;
    // The items replace the current ones only after the check. An unmodified field that fails it
    // keeps its items and passes.
    if (CheckCompositeItems(*field.composite, items, &why))
        field.currentItems = std::move(items);
    else if (field.modified)
        return Refuse(field.edit, tr("%1: \"%2\" cannot be stored: %3.")
                                      .arg(PlainLabel(*field.def), shown, QString::fromStdString(why)));
    return true;
}

bool CEditMetaDlgPage::ExchangeEnum(FieldRecord& field, bool save)
{
    auto* combo = qobject_cast<QComboBox*>(field.edit);
    if (!combo)
        return true;
    if (save) {
        const int index = combo->currentIndex();
        // Index 0 is "(none)" and -1 an empty list; both mean no value.
        if (index <= 0) {
            field.current = nullptr;
            return true;
        }
        // A tag without a value needs a new one of its own type before the chosen number can be
        // set in it.
        if (!field.current)
            field.current = CreateValueForTag(field.tagId);
        if ((!field.current || !field.current->SetAt(combo->itemData(index).toInt(), 0)) && field.modified)
            return Refuse(combo, tr("%1: \"%2\" cannot be stored.").arg(PlainLabel(*field.def), combo->currentText()));
        return true;
    }
    int32_t element = 0;
    // findData gives -1 for a number that isn't in the list, and the row then shows "(none)". The
    // image keeps the stored number as long as the row is not edited.
    const int found = field.current && field.current->GetAt(element, 0) ? combo->findData(element) : -1;
    combo->setCurrentIndex(std::max(found, 0));
    return true;
}

bool CEditMetaDlgPage::ExchangeTime(FieldRecord& field, bool save)
{
    const CTagsRegNodeTag* node = NodeOf(field);
    auto* picker = qobject_cast<QTimeEdit*>(field.edit);
    if (!node || !picker)
        return true;
    if (save) {
        if (!field.timeSet->isChecked()) {
            field.current = nullptr;
            return true;
        }
        CTavVarPtr value;
        // Built from whole seconds even if the row was not edited, so the current value may lose a
        // fraction; ApplyFields skips unmodified rows, and the stored fraction stays.
        if (node->CreateValueFromText(value, picker->time().toString(QString::fromLatin1(kTimeFormat)).toStdString()))
            field.current = value;
        else if (field.modified)
            return Refuse(picker, tr("%1: the time cannot be stored.").arg(PlainLabel(*field.def)));
        return true;
    }
    std::string text;
    const QTime time = field.current && node->ValueToText(field.current.Get(), text) ? TimeOfDay(text) : QTime();
    const bool hasTime = time.isValid();
    picker->setTime(hasTime ? time : QTime(0, 0));
    field.timeSet->setChecked(hasTime);
    // Set explicitly, because toggled isn't emitted when the check box already has the right
    // state, as at the first load of an empty field.
    picker->setEnabled(hasTime);
    return true;
}

void CEditMetaDlgPage::FillEnumCombo(FieldRecord& field)
{
    auto* combo = qobject_cast<QComboBox*>(field.edit);
    const auto* node = TavCast<CTagsRegNodeEnum>(NodeOf(field));
    if (!combo || !node)
        return;
    std::vector<TavEnumPair> pairs(node->GetEnumPairs().begin(), node->GetEnumPairs().end());
    // Sorted by the translated order of the user's locale, not by number; the number travels as
    // item data. The sort works on a copy and keeps the registry's order for equal texts.
    std::ranges::stable_sort(pairs, [](const TavEnumPair& a, const TavEnumPair& b) {
        return QString::localeAwareCompare(QString::fromUtf8(a.text), QString::fromUtf8(b.text)) < 0;
    });
    combo->clear();
    // The choice that removes the tag; named, because on Linux a combo box is read out by its text.
    combo->addItem(tr("(none)"), -1);
    for (const TavEnumPair& pair : pairs)
        combo->addItem(QString::fromUtf8(pair.text), pair.value);
}

// Reports a value that can't be stored and remembers the control, so that ClearProblem can take
// the message off it again. Returns false, which lets the exchange methods return it directly.
bool CEditMetaDlgPage::Refuse(QWidget* control, const QString& message)
{
    Beep();
    m_failedControl = control;
    m_problem->setText(message);
    m_problem->show();
    // Read out when the focus lands on the control.
    control->setAccessibleDescription(message);
    return false;
}

void CEditMetaDlgPage::ClearProblem()
{
    if (m_failedControl)
        m_failedControl->setAccessibleDescription(QString());
    m_failedControl = nullptr;
    m_problem->clear();
    m_problem->hide();
}

QString CEditMetaDlgPage::FailedMessage() const { return m_problem->text(); }

void CEditMetaDlgPage::MarkModified(FieldRecord& field, bool modified) { field.modified = modified; }

// Goes back to the loaded value and shows it. LoadField mutes the control's signals, so the text
// has to be reported explicitly for other places that show the item. Callers refresh the revert
// buttons themselves.
void CEditMetaDlgPage::RevertField(FieldRecord& field)
{
    // Cloned again, so that editing after a revert can't alter the value kept for the next one.
    field.current = field.loaded ? field.loaded->Clone() : CTavVarPtr();
    field.currentItems = field.loadedItems;
    field.modified = false;
    LoadField(field);
    ReportTextEdited(field);
}

void CEditMetaDlgPage::UpdateRevertButtons()
{
    for (const FieldRecord& field : m_fields)
        field.revert->setEnabled(field.modified);
}

// Takes a value that did not come from typing. The field is marked explicitly because LoadField
// raises no change, and no TextEdited is sent.
void CEditMetaDlgPage::SetFieldValue(FieldRecord& field, const CTavVarPtr& value)
{
    field.current = value;
    LoadField(field);
    MarkModified(field, true);
    UpdateRevertButtons();
}

// Does nothing here, though the action buttons and the keys caught by eventFilter lead to it.
void CEditMetaDlgPage::EditField(FieldRecord&) {}

// Null for a widget that is no field's edit, including a null pointer; eventFilter relies on that.
FieldRecord* CEditMetaDlgPage::FindByEdit(const QWidget* edit)
{
    const auto found = m_byEdit.find(edit);
    return found == m_byEdit.end() ? nullptr : &m_fields[found->second];
}

FieldRecord* CEditMetaDlgPage::FindByRevert(const QAbstractButton* revert)
{
    const auto found = m_byRevert.find(revert);
    return found == m_byRevert.end() ? nullptr : &m_fields[found->second];
}

FieldRecord* CEditMetaDlgPage::FindByTag(uint32_t tagId)
{
    const auto found = m_byTag.find(tagId);
    return found == m_byTag.end() ? nullptr : &m_fields[found->second];
}
