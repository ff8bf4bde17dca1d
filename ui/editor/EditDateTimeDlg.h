// "Edit Date and Time": sets a new date and time for one EXIF date row, or a span to add to or
// subtract from the date the image holds (applied when the edits are merged into the image).
#pragma once

#include "core/TavDateTime.h"
#include "core/TavVar.h"

#include <QDialog>

#include <array>

class CDayCountEdit;
class QButtonGroup;
class QCheckBox;
class QDateEdit;
class QLabel;
class QRadioButton;
class QTimeEdit;

// The value holds a real date ("=" kind with a calendar date), which a shift can act on.
bool HoldsExifDate(const TAVLib::CTavVar* value);

class CEditDateTimeDlg : public QDialog {
    Q_OBJECT
public:
    enum Mode { SetNew = 0, Add = 1, Subtract = 2 };

    explicit CEditDateTimeDlg(QWidget* parent = nullptr);

    // The row's value as edited so far; null or another kind leaves the defaults (a new date, now).
    void SetInitialValue(const TAVLib::CTavVarPtr& value);
    // The date and time a new date starts from, for a row that holds none.
    void ProposeDate(const TAVLib::CTavDateTime& date);
    // The date the image holds for the row. Without one, adding and subtracting are refused: there
    // is nothing to shift, and the zero date would be written instead.
    void SetImageDate(const TAVLib::CTavVar* imageValue);

    // OK: reads the controls of the chosen mode (an unreadable day count reads as 0, with a beep);
    // a shift past the years a date can hold beeps and stays open.
    void accept() override;
    bool HasResult() const { return m_hasResult; }
    // A new date-time of kind "=", "+" or "-".
    TAVLib::CTavVarPtr GetResultValue() const;
    // A shift that the caller is asked to give the other dates of the image too.
    bool ShiftAllDates() const;

    Mode GetMode() const;
    void SetMode(Mode mode);
    QDateEdit* DatePicker() const { return m_date; }
    QTimeEdit* TimePicker(Mode mode) const { return m_times[mode]; }
    CDayCountEdit* DayCount(Mode mode) const { return m_days[mode]; }
    QLabel* Preview() const { return m_preview; }
    QCheckBox* ShiftAllOption() const { return m_shiftAll; }

private:
    void EnableForMode();
    void UpdatePreview();
    void ShowSpan(Mode mode, const TAVLib::CTavDateTimeSpan& span);
    TAVLib::CTavDateTimeSpan SpanOf(Mode mode, uint32_t days) const;
    // The image's date moved by the span of a shift mode.
    TAVLib::CTavDateTime Shifted(Mode mode, const TAVLib::CTavDateTimeSpan& span) const;

    QButtonGroup* m_modes;
    std::array<QRadioButton*, 3> m_radios{};
    QDateEdit* m_date;
    // Index by mode; the day counts of mode SetNew stay null.
    std::array<QTimeEdit*, 3> m_times{};
    std::array<CDayCountEdit*, 3> m_days{};
    QLabel* m_noImageDate;
    QLabel* m_preview;
    QCheckBox* m_shiftAll;

    TAVLib::CTavDateTime m_imageDate;
    bool m_hasImageDate = false;
    TAVLib::CTavDateTime m_dateTime;
    TAVLib::CTavDateTimeSpan m_span;
    bool m_hasResult = false;
};
