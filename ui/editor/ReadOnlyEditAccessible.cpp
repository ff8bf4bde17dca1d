/*
 * Gives read-only line edits an accessible interface that reports them as read-only while still
 * offering their text, cursor and selection. The first CReadOnlyLineEdit constructed registers a
 * factory with Qt, which then asks it for an interface by class name. The interface keeps no text
 * of its own and forwards each query to the edit.
 */
#include "ui/editor/ReadOnlyEditAccessible.h"

#include <QAccessibleWidget>
#include <QLineEdit>

namespace {

// The text of a read-only edit: readable, selectable and copyable, never editable.
class CReadOnlyEditAccessible final : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit CReadOnlyEditAccessible(QLineEdit* edit) : QAccessibleWidget(edit, QAccessible::EditableText) {}

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.readOnly = true;
        state.editable = false;
        state.selectableText = true;
        return state;
    }
    QString text(QAccessible::Text t) const override
    {
        return t == QAccessible::Value ? Edit()->text() : QAccessibleWidget::text(t);
    }
    void* interface_cast(QAccessible::InterfaceType type) override
    {
        // The cast to the text base is needed before the conversion to void*: with two base
        // classes, its address differs from that of the object's first base.
        return type == QAccessible::TextInterface ? static_cast<QAccessibleTextInterface*>(this)
                                                  : QAccessibleWidget::interface_cast(type);
    }

    // Offsets are half-open: three characters selected from position 2 give 2 and 5. Without a
    // selection, or for an index other than 0, both are 0.
    void selection(int selectionIndex, int* startOffset, int* endOffset) const override
    {
        *startOffset = *endOffset = 0;
        if (selectionIndex == 0 && Edit()->hasSelectedText()) {
            *startOffset = Edit()->selectionStart();
            *endOffset = *startOffset + int(Edit()->selectedText().size());
        }
    }
    int selectionCount() const override { return Edit()->hasSelectedText() ? 1 : 0; }
    // A line edit has a single selection, so adding one replaces it.
    void addSelection(int startOffset, int endOffset) override { setSelection(0, startOffset, endOffset); }
    void removeSelection(int) override { Edit()->deselect(); }
    void setSelection(int, int startOffset, int endOffset) override
    {
        // QLineEdit takes a length, not an end: offsets 2 and 5 become start 2, length 3.
        Edit()->setSelection(startOffset, endOffset - startOffset);
    }
    int cursorPosition() const override { return Edit()->cursorPosition(); }
    void setCursorPosition(int position) override { Edit()->setCursorPosition(position); }
    QString text(int startOffset, int endOffset) const override
    {
        return Edit()->text().mid(startOffset, endOffset - startOffset);
    }
    int characterCount() const override { return int(Edit()->text().size()); }
    QRect characterRect(int) const override { return {}; }
    int offsetAtPoint(const QPoint& point) const override
    {
        // Accessibility points are in screen coordinates, while the edit expects its own.
        return Edit()->cursorPositionAt(Edit()->mapFromGlobal(point));
    }
    void scrollToSubstring(int, int) override {}
    QString attributes(int, int* startOffset, int* endOffset) const override
    {
        *startOffset = 0;
        *endOffset = characterCount();
        // No attributes are reported, so the whole text counts as one run.
        return {};
    }

private:
    // The cast holds because the constructor accepts nothing but a QLineEdit.
    QLineEdit* Edit() const { return static_cast<QLineEdit*>(widget()); }
};

QAccessibleInterface* ReadOnlyEditFactory(const QString& className, QObject* object)
{
    auto* edit = qobject_cast<CReadOnlyLineEdit*>(object);
    // Qt tries the class names of an object from most derived to base. Answering only to the exact
    // name leaves other names to other factories.
    if (className != QLatin1String(CReadOnlyLineEdit::staticMetaObject.className()) || !edit)
        return nullptr;
    return new CReadOnlyEditAccessible(edit);
}

} // namespace

CReadOnlyLineEdit::CReadOnlyLineEdit(QWidget* parent) : QLineEdit(parent)
{
    // The static initialiser runs once per process, so later edits do not register the factory
    // again; the comma expression just supplies a value for it.
    static const bool installed = (QAccessible::installFactory(&ReadOnlyEditFactory), true);
    (void)installed;
    setReadOnly(true);
}
