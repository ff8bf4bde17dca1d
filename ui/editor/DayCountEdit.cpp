/*
 * Pairs a digits-only line edit with two arrow buttons and hands out the count as an optional
 * number. The buttons and the Up and Down keys all go through Step, which reads the text, changes
 * it and writes it back. The text is the only state, so typing and stepping both reach DaysChanged
 * through the edit's textChanged.
 */
#include "ui/editor/DayCountEdit.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Seven digits: about 27,000 years, beyond any date a photo can hold, and far within a span's range.
const char* const kDigits = "[0-9]{0,7}";

} // namespace

CDayCountEdit::CDayCountEdit(const char* name, QWidget* parent) : QWidget(parent), m_edit(new QLineEdit(this))
{
    const QString shown = tr(name);
    m_edit->setAccessibleName(shown);
    m_edit->setObjectName(QString::fromLatin1(name));
    m_edit->setAlignment(Qt::AlignRight);
    // Limits what is typed, not what SetDays writes. Empty text is allowed, so Days() can have
    // nothing to return.
    m_edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QString::fromLatin1(kDigits)), m_edit));
    m_edit->installEventFilter(this);
    connect(m_edit, &QLineEdit::textChanged, this, &CDayCountEdit::DaysChanged);

    auto* arrows = new QVBoxLayout;
    arrows->setSpacing(0);
    arrows->addWidget(MakeStepButton(Qt::UpArrow, tr("More %1").arg(shown), 1));
    arrows->addWidget(MakeStepButton(Qt::DownArrow, tr("Fewer %1").arg(shown), -1));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(m_edit, 1);
    row->addLayout(arrows);
    setFocusProxy(m_edit);
}

QToolButton* CDayCountEdit::MakeStepButton(Qt::ArrowType arrow, const QString& name, int delta)
{
    auto* button = new QToolButton(this);
    button->setArrowType(arrow);
    button->setAccessibleName(name);
    button->setAutoRepeat(true);
    button->setFocusPolicy(Qt::NoFocus);
    // The buttons share the row's height instead of making it taller.
    button->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Ignored);
    connect(button, &QToolButton::clicked, this, [this, delta] { Step(delta); });
    return button;
}

std::optional<uint32_t> CDayCountEdit::Days() const
{
    bool ok = false;
    const uint32_t days = m_edit->text().toUInt(&ok);
    return ok ? std::optional<uint32_t>(days) : std::nullopt;
}

void CDayCountEdit::SetDays(uint32_t days) { m_edit->setText(QString::number(days)); }

void CDayCountEdit::Step(int delta)
{
    // An empty field counts as 0. Signed 64 bits keep 0 - 1 at -1, which is clamped to 0 and does
    // not wrap. A typed 250 goes to 100 with either arrow.
    const int64_t stepped = static_cast<int64_t>(Days().value_or(0)) + delta;
    SetDays(static_cast<uint32_t>(std::clamp<int64_t>(stepped, 0, kStepMaximum)));
}

bool CDayCountEdit::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_edit && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Up || key == Qt::Key_Down) {
            Step(key == Qt::Key_Up ? 1 : -1);
            // The key ends here and does not reach the edit.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
