/*
 * Runs a dialog whose result is either a new Exif date ('=') or a shift of the image's date ('+'
 * or '-'). The caller fills it through SetInitialValue or ProposeDate and names the date to shift
 * with SetImageDate. Changing the mode leads to EnableForMode, which enables that mode's controls
 * and refreshes the preview. On OK, accept copies the controls into m_dateTime or m_span;
 * GetResultValue builds its value from these two and not from the controls, so it belongs after
 * accept.
 */
#include "ui/editor/EditDateTimeDlg.h"

#include "core/TavVarDate.h"
#include "ui/editor/DayCountEdit.h"
#include "ui/editor/EditorBeep.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDateEdit>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLocale>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTimeEdit>
#include <QVBoxLayout>

#include <cstdlib>

using namespace TAVLib;

namespace {

const char* const kTimeFormat = "HH:mm:ss";

// The locale's short date with a four-digit year, so that 1899 and 1999 differ.
QString ShortDateFormat()
{
    // Replaces the whole run of y: "dd.MM.yy" becomes "dd.MM.yyyy", and a format that already has
    // four stays the same.
    return QLocale().dateFormat(QLocale::ShortFormat).replace(QRegularExpression(QStringLiteral("y+")),
                                                               QStringLiteral("yyyy"));
}

// name, in English, is the picker's object name, and in the user's language its accessible name.
QTimeEdit* MakeTimePicker(const char* name, QWidget* parent)
{
    auto* picker = new QTimeEdit(parent);
    picker->setDisplayFormat(QString::fromLatin1(kTimeFormat));
    picker->setAlignment(Qt::AlignRight);
    // The text is looked up in the dialog's translation context, so callers mark their literals
    // with QT_TRANSLATE_NOOP for "CEditDateTimeDlg".
    picker->setAccessibleName(CEditDateTimeDlg::tr(name));
    picker->setObjectName(QString::fromLatin1(name));
    return picker;
}

// The English names of a shift mode's two controls. kSpanNames is indexed by Mode, and its empty
// first entry keeps the place of SetNew, which has no day count.
struct SpanNames {
    const char* days;
    const char* time;
};

// The controls of the Add and Subtract modes.
constexpr SpanNames kSpanNames[] = {
    {},
    {QT_TRANSLATE_NOOP("CEditDateTimeDlg", "Days to add"), QT_TRANSLATE_NOOP("CEditDateTimeDlg", "Time to add")},
    {QT_TRANSLATE_NOOP("CEditDateTimeDlg", "Days to subtract"), QT_TRANSLATE_NOOP("CEditDateTimeDlg", "Time to subtract")},
};

QLabel* Slash(QWidget* parent) { return new QLabel(QStringLiteral("/"), parent); }

} // namespace

// A value that is itself a shift has no date to count from, so only '=' with a valid date passes.
bool HoldsExifDate(const CTavVar* value)
{
    const auto* date = TavCast<CTavVarExifDateTime>(value);
    return date && date->GetMode() == '=' && date->GetDateTime().IsValidDate();
}

CEditDateTimeDlg::CEditDateTimeDlg(QWidget* parent)
    : QDialog(parent),
      m_modes(new QButtonGroup(this)),
      m_date(new QDateEdit(this)),
      m_noImageDate(new QLabel(tr("The image holds no date here, so there is nothing to add to or subtract from."), this)),
      m_preview(new QLabel(this)),
      m_shiftAll(new QCheckBox(tr("Shift all three dates"), this))
{
    setWindowTitle(tr("Edit Date and Time"));
    auto* group = new QGroupBox(this);
    auto* grid = new QGridLayout(group);
    const std::array<QString, 3> radioTexts{tr("Set up new (date / time)"), tr("Add to current time (days / hh:mm:ss)"),
                                            tr("Subtract from current time (days / hh:mm:ss)")};
    // Each mode takes two grid rows, the radio in mode * 2 and its controls below. Subtract, mode
    // 2, gets rows 4 and 5.
    for (int mode = SetNew; mode <= Subtract; ++mode) {
        m_radios[mode] = new QRadioButton(radioTexts[mode], group);
        // The mode is the button's id, which lets GetMode turn checkedId() back into a Mode.
        m_modes->addButton(m_radios[mode], mode);
        grid->addWidget(m_radios[mode], mode * 2, 0, 1, 3);
    }
    m_date->setDisplayFormat(ShortDateFormat());
    m_date->setDateRange(QDate(100, 1, 1), QDate(9999, 12, 31));
    // A row without a date starts from now rather than from the zero date.
    const QDateTime now = QDateTime::currentDateTime();
    m_date->setDate(now.date());
    m_date->setAlignment(Qt::AlignRight);
    m_date->setAccessibleName(tr("New date"));
    m_date->setObjectName(QStringLiteral("New date"));
    m_times[SetNew] = MakeTimePicker(QT_TRANSLATE_NOOP("CEditDateTimeDlg", "New time"), group);
    // Built from whole seconds, since the picker shows none of the milliseconds that the current
    // time carries.
    m_times[SetNew]->setTime(QTime(now.time().hour(), now.time().minute(), now.time().second()));
    grid->addWidget(m_date, 1, 0);
    grid->addWidget(m_times[SetNew], 1, 2);
    for (int mode = Add; mode <= Subtract; ++mode) {
        m_days[mode] = new CDayCountEdit(kSpanNames[mode].days, group);
        m_days[mode]->SetDays(0);
        m_times[mode] = MakeTimePicker(kSpanNames[mode].time, group);
        grid->addWidget(m_days[mode], mode * 2 + 1, 0);
        grid->addWidget(Slash(group), mode * 2 + 1, 1);
        grid->addWidget(m_times[mode], mode * 2 + 1, 2);
        connect(m_days[mode], &CDayCountEdit::DaysChanged, this, &CEditDateTimeDlg::UpdatePreview);
        connect(m_times[mode], &QTimeEdit::timeChanged, this, &CEditDateTimeDlg::UpdatePreview);
    }
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(2, 1);
    // Checked before the signal is connected, so EnableForMode does not run yet; SetImageDate at
    // the end of the constructor calls it once all controls exist.
    m_radios[SetNew]->setChecked(true);
    // Toggled, not clicked: an assistive tool's action or a key changes the mode too.
    connect(m_modes, &QButtonGroup::idToggled, this, [this](int, bool checked) {
        // A change of mode sends two signals, one for the radio going off and one for the radio
        // going on. Only the second is acted on.
        if (checked)
            EnableForMode();
    });

    m_noImageDate->setWordWrap(true);
    m_preview->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &CEditDateTimeDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addWidget(m_noImageDate);
    layout->addWidget(m_preview);
    layout->addWidget(m_shiftAll);
    layout->addWidget(buttons);
    // Each mode's controls follow its radio, in reading order.
    QWidget* previous = m_radios[SetNew];
    for (QWidget* next : {static_cast<QWidget*>(m_date), static_cast<QWidget*>(m_times[SetNew]),
                          static_cast<QWidget*>(m_radios[Add]), static_cast<QWidget*>(m_days[Add]),
                          static_cast<QWidget*>(m_times[Add]), static_cast<QWidget*>(m_radios[Subtract]),
                          static_cast<QWidget*>(m_days[Subtract]), static_cast<QWidget*>(m_times[Subtract]),
                          static_cast<QWidget*>(m_shiftAll), static_cast<QWidget*>(buttons)}) {
        // Each call places one widget behind the one before, so the chain has to be built from
        // front to back.
        setTabOrder(previous, next);
        previous = next;
    }
    // Starts without an image date: both shift modes stay disabled until the caller provides one.
    SetImageDate(nullptr);
}

void CEditDateTimeDlg::SetInitialValue(const CTavVarPtr& value)
{
    const auto* date = TavCast<const CTavVarExifDateTime>(value.Get());
    if (!date)
        return;
    TavDateTimeParts parts;
    switch (date->GetMode()) {
    case '=':
        m_dateTime = date->GetDateTime();
        // A date that has no parts leaves the pickers at the current time set by the constructor.
        if (m_dateTime.GetParts(parts)) {
            m_date->setDate(QDate(parts.year, parts.month, parts.day));
            m_times[SetNew]->setTime(QTime(parts.hour, parts.minute, parts.second));
        }
        SetMode(SetNew);
        break;
    case '+':
    case '-': {
        const Mode mode = date->GetMode() == '+' ? Add : Subtract;
        m_span = date->GetShift();
        // The numbers are filled in before the mode changes, so the preview that SetMode refreshes
        // already uses them.
        ShowSpan(mode, m_span);
        SetMode(mode);
        break;
    }
    default:
        break;
    }
}

// Only moves the pickers. The mode and m_dateTime stay as they are, and a date without parts is
// ignored.
void CEditDateTimeDlg::ProposeDate(const CTavDateTime& date)
{
    TavDateTimeParts parts;
    if (!date.GetParts(parts))
        return;
    m_date->setDate(QDate(parts.year, parts.month, parts.day));
    m_times[SetNew]->setTime(QTime(parts.hour, parts.minute, parts.second));
}

void CEditDateTimeDlg::ShowSpan(Mode mode, const CTavDateTimeSpan& span)
{
    // The span is whole seconds already; its sign is the mode's.
    const CTavDateTimeSpan size = span.GetTotalSeconds() < 0 ? -span : span;
    // The size is not negative any more, so the unsigned cast keeps its value. A span of -93,600
    // seconds shows as 1 day and 02:00:00.
    m_days[mode]->SetDays(static_cast<uint32_t>(size.GetDays()));
    m_times[mode]->setTime(QTime(size.GetHours(), size.GetMinutes(), size.GetSeconds()));
}

void CEditDateTimeDlg::SetImageDate(const CTavVar* imageValue)
{
    m_hasImageDate = HoldsExifDate(imageValue);
    // The cast relies on HoldsExifDate having just confirmed the type; otherwise the date is
    // reset, so none is left from an earlier call.
    m_imageDate = m_hasImageDate ? static_cast<const CTavVarExifDateTime*>(imageValue)->GetDateTime() : CTavDateTime();
    m_radios[Add]->setEnabled(m_hasImageDate);
    m_radios[Subtract]->setEnabled(m_hasImageDate);
    m_noImageDate->setVisible(!m_hasImageDate);
    EnableForMode();
}

// checkedId() is -1 when no radio is checked, which counts as SetNew.
CEditDateTimeDlg::Mode CEditDateTimeDlg::GetMode() const { return static_cast<Mode>(std::max(m_modes->checkedId(), 0)); }

void CEditDateTimeDlg::SetMode(Mode mode)
{
    m_radios[mode]->setChecked(true);
    // Called here as well because setChecked sends no signal when the radio was already checked.
    EnableForMode();
}

void CEditDateTimeDlg::EnableForMode()
{
    const Mode mode = GetMode();
    m_date->setEnabled(mode == SetNew);
    for (int each = SetNew; each <= Subtract; ++each) {
        m_times[each]->setEnabled(each == mode);
        // SetNew has no day count, so its place in the array is empty.
        if (m_days[each])
            m_days[each]->setEnabled(each == mode);
    }
    m_shiftAll->setEnabled(mode != SetNew);
    UpdatePreview();
}

// The caller passes the days because an empty field is its decision: the preview quietly takes 0,
// accept beeps first. Typed counts have at most seven digits, and 9,999,999 fits the signed type.
CTavDateTimeSpan CEditDateTimeDlg::SpanOf(Mode mode, uint32_t days) const
{
    const QTime time = m_times[mode]->time();
    return CTavDateTimeSpan(static_cast<int32_t>(days), time.hour(), time.minute(), time.second());
}

// Meant for the two shift modes only, as anything but Add subtracts. The span itself carries no
// sign.
CTavDateTime CEditDateTimeDlg::Shifted(Mode mode, const CTavDateTimeSpan& span) const
{
    return mode == Add ? m_imageDate + span : m_imageDate - span;
}

void CEditDateTimeDlg::UpdatePreview()
{
    const Mode mode = GetMode();
    const bool shows = mode != SetNew && m_hasImageDate;
    m_preview->setVisible(shows);
    if (!shows)
        return;
    // Worked out from the controls each time; m_span is left alone until accept, so trying out
    // numbers changes no result.
    const CTavDateTime result = Shifted(mode, SpanOf(mode, m_days[mode]->Days().value_or(0)));
    // A shift can lead past the years a date can hold. The preview says so while typing, and
    // accept refuses the same case.
    const QString resultText = result.IsValidDate() ? QString::fromStdString(result.Format(TavDateForm::DateTime))
                                                    : tr("no such date");
    m_preview->setText(tr("%1 becomes %2").arg(QString::fromStdString(m_imageDate.Format(TavDateForm::DateTime)),
                                               resultText));
}

void CEditDateTimeDlg::accept()
{
    const Mode mode = GetMode();
    if (mode == SetNew) {
        const QDate date = m_date->date();
        const QTime time = m_times[SetNew]->time();
        m_dateTime = CTavDateTime(date.year(), date.month(), date.day(), time.hour(), time.minute(), time.second());
    } else {
        const std::optional<uint32_t> days = m_days[mode]->Days();
        if (!days) {
            Beep();
            m_days[mode]->SetDays(0);
            m_days[mode]->setFocus(Qt::OtherFocusReason);
        }
        m_span = SpanOf(mode, days.value_or(0));
        // A shift beyond the years a date can hold would leave nothing to write.
        if (!Shifted(mode, m_span).IsValidDate()) {
            // The dialog stays open with the cursor in the day count, and m_hasResult is not set.
            Beep();
            m_days[mode]->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
    // Set before the base class closes the dialog and sends its signals, so a slot connected to
    // them already finds the result.
    m_hasResult = true;
    QDialog::accept();
}

// Makes a new value on each call. The direction of a shift lies in the '+' or '-', as the span
// that accept stores is built from controls that hold no negative numbers.
CTavVarPtr CEditDateTimeDlg::GetResultValue() const
{
    auto value = MakeTav<CTavVarExifDateTime>();
    switch (GetMode()) {
    case SetNew:
        value->SetDateTime(m_dateTime);
        break;
    case Add:
        value->SetShift('+', m_span);
        break;
    case Subtract:
        value->SetShift('-', m_span);
        break;
    }
    return value;
}

// The box keeps its tick while SetNew disables it, so the mode has to be asked too.
bool CEditDateTimeDlg::ShiftAllDates() const { return GetMode() != SetNew && m_shiftAll->isChecked(); }
