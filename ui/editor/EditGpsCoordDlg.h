// "Edit Coordinates": one GPS latitude or longitude in degrees/minutes/seconds, in degrees and
// decimal minutes (the GPS notation) or in decimal degrees, the three kept in step while typing.
#pragma once

#include "core/TavVar.h"
#include "ui/editor/PastedCoordinate.h"

#include <QDialog>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>

class QButtonGroup;
class QLineEdit;
class QRadioButton;

class CEditGpsCoordDlg : public QDialog {
    Q_OBJECT
public:
    enum Mode { None = 0, DegMinSec = 1, DegMin = 2, Decimal = 3 };
    // The six edits in exchange order.
    enum Edit { DmsDegrees, DmsMinutes, DmsSeconds, GpsDegrees, GpsMinutes, DecimalDegrees, EditCount };
    // Shows a range report; tests replace it to read the text without a modal box.
    using WarningShower = std::function<void(QWidget* owner, const QString& text)>;

    explicit CEditGpsCoordDlg(CoordinateAxis axis, QWidget* parent = nullptr);

    // A stored value opens in degrees/minutes/seconds when its seconds are not zero, else in the GPS
    // notation; null or another kind leaves "None".
    void SetCoordinate(const TAVLib::CTavVarPtr& value);
    // Null for "None" or a coordinate the value kind refuses.
    TAVLib::CTavVarPtr GetCoordinate() const;
    // The hemisphere of a pasted coordinate ('N', 'S', 'E', 'W'), or 0 when nothing was pasted.
    char GetPastedReference() const { return m_pastedReference; }
    // The other axis's coordinate when a latitude/longitude pair was pasted.
    const std::optional<PastedCoordinate>& GetPastedOther() const { return m_pastedOther; }

    // OK: every edit must hold a number within its range.
    void accept() override;
    // Fills the dialog from the clipboard's coordinate; beeps and changes nothing when it reads as none.
    void PasteCoordinate();
    // Shows the coordinate in its notation's mode.
    void ApplyPasted(const PastedCoordinate& pasted);

    Mode GetMode() const;
    void SetMode(Mode mode);
    QLineEdit* CoordEdit(Edit edit) const { return m_edits[edit]; }
    void SetWarningShower(WarningShower shower) { m_showWarning = std::move(shower); }

    bool FromDms();
    bool FromGps();
    bool FromDecimal();

private:
    void OnCoordEdited(Edit edit);
    void EnableForCoordMode();
    bool ExchangeCoordDialog(bool save);
    bool ExchangeEdit(Edit edit, bool save);
    void LoadEdits();
    bool ReadUnsigned(Edit edit, uint32_t& value, uint32_t upper);
    bool ReadDouble(Edit edit, double& value, double upper);
    bool ReportRange(Edit edit, const QString& value, const QString& upper);
    bool ReportNotANumber(Edit edit);
    bool ConvertFromMode();
    // The largest angle of the axis: 90 for a latitude, 180 for a longitude.
    uint32_t MaxDegrees() const;

    CoordinateAxis m_axis;
    QButtonGroup* m_modes;
    std::array<QRadioButton*, 4> m_radios{};
    std::array<QLineEdit*, EditCount> m_edits{};
    WarningShower m_showWarning;

    bool m_exchangeReady = false;
    uint32_t m_dmsDegrees = 0;
    uint32_t m_dmsMinutes = 0;
    double m_dmsSeconds = 0;
    uint32_t m_gpsDegrees = 0;
    double m_gpsMinutes = 0;
    double m_decimalDegrees = 0;
    char m_pastedReference = 0;
    std::optional<PastedCoordinate> m_pastedOther;
};
