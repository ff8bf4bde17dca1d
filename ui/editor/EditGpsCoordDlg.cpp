/*
 * Edits one angle that is held three times in member fields, once per notation, and shown in six
 * line edits. Typing reads the edited number into its field, converts from the chosen mode's
 * fields to the other two notations and rewrites the remaining edits. A stored or pasted
 * coordinate goes through the same conversions. m_exchangeReady mutes the change signals while the
 * code itself writes the edits, so that a rewrite can't start another conversion. OK reads the
 * edits again and converts once more before the dialog closes; GetCoordinate builds its value from
 * the chosen mode's fields alone.
 */
#include "ui/editor/EditGpsCoordDlg.h"

#include "core/TavVarDate.h"
#include "ui/editor/EditorBeep.h"

#include <QButtonGroup>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QVBoxLayout>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>

using namespace TAVLib;

namespace {

constexpr uint32_t kMaxLatitude = 90;
constexpr uint32_t kMaxLongitude = 180;
// Limits the seconds as well as the minutes. 60 itself is accepted, since the rounding in Cleaned
// can turn 59.9999999999996 into 60.
constexpr uint32_t kMaxMinutes = 60;
// The digits a double holds for certain; more only shows the noise of the conversions.
constexpr int kSignificantDigits = 15;
// Longer texts are read only this far.
constexpr int kMaxNumberLength = 31;

// One edit's name and place in the grid; the mark goes in the column right after the edit's span.
// The table below is indexed by Edit, so its rows must keep that enum's order.
struct EditPlace {
    const char* name;
    const char* mark;
    int row;
    int column;
    int columnSpan = 1;
};

// Rows and columns in the dialog's grid, after the radio of each notation. The decimal edit takes
// the width of two, for the fifteen digits it shows.
constexpr std::array<EditPlace, CEditGpsCoordDlg::EditCount> kEditPlaces{{
    {QT_TRANSLATE_NOOP("CEditGpsCoordDlg", "DMS degrees"), "\u00B0", 2, 0},
    {QT_TRANSLATE_NOOP("CEditGpsCoordDlg", "DMS minutes"), "'", 2, 2},
    {QT_TRANSLATE_NOOP("CEditGpsCoordDlg", "DMS seconds"), "\"", 2, 4},
    {QT_TRANSLATE_NOOP("CEditGpsCoordDlg", "GPS degrees"), "\u00B0", 4, 0},
    {QT_TRANSLATE_NOOP("CEditGpsCoordDlg", "GPS minutes"), "'", 4, 2},
    {QT_TRANSLATE_NOOP("CEditGpsCoordDlg", "Decimal degrees"), "\u00B0", 6, 0, 3},
}};

// Counts from the first digit that is not zero and ignores an exponent: "0.0125" gives 3 and "100"
// gives 3. A text of zeros gives 1.
int SignificantDigits(std::string_view text)
{
    const std::string_view mantissa = text.substr(0, text.find('e'));
    const size_t first = mantissa.find_first_not_of("0.-");
    if (first == std::string_view::npos)
        return 1;
    return static_cast<int>(std::count_if(mantissa.begin() + static_cast<std::ptrdiff_t>(first), mantissa.end(),
                                          [](char c) { return c >= '0' && c <= '9'; }));
}

// The shortest text that reads back as the value, cut to the digits a double holds.
QString NumberText(double value)
{
    // Room for the widest fixed form of a double.
    char buffer[400];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    // The shortest form can need 17 digits: 0.1 + 0.2 gives 0.30000000000000004, which the second
    // call turns into 0.3. For very small numbers that form uses an exponent, which ReadNumber can
    // read back.
    if (result.ec != std::errc() ||
        SignificantDigits(std::string_view(buffer, static_cast<size_t>(result.ptr - buffer))) > kSignificantDigits)
        result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, kSignificantDigits);
    return QString::fromLatin1(buffer, static_cast<int>(result.ptr - buffer));
}

// Minutes and seconds taken from the fraction of a larger number carry its rounding error times 60:
// they are cut to the decimals that number held for certain.
double Cleaned(double derived, double source)
{
    const int wholeDigits = source >= 1 ? static_cast<int>(std::floor(std::log10(source))) + 1 : 1;
    // The 2 allows for the digits lost to the factor 60. For 48.8583 degrees, 15 - 2 - 2 leaves 11
    // decimals, so minutes of 51.4980000000001 become 51.498.
    const int decimals = kSignificantDigits - wholeDigits - 2;
    if (decimals <= 0)
        return derived;
    const double scale = std::pow(10.0, decimals);
    return std::round(derived * scale) / scale;
}

// A number with optional blanks around it; a text that reads as zero must start with the digit 0.
template <class Number>
bool ReadNumber(const QString& text, Number& value)
{
    const std::string raw = text.left(kMaxNumberLength).toStdString();
    const size_t begin = raw.find_first_not_of(" \t");
    if (begin == std::string::npos)
        return false;
    const size_t end = raw.find_last_not_of(" \t") + 1;
    const auto [stop, error] = std::from_chars(raw.data() + begin, raw.data() + end, value);
    // The whole trimmed text must be consumed, so "12abc" and "1,5" fail: from_chars takes only a
    // point as the decimal sign, whatever the locale. The zero test passes "0.0" but refuses ".0"
    // and "-0".
    return error == std::errc() && stop == raw.data() + end && (value != 0 || raw[begin] == '0');
}

// A stored fraction; 0 when its numerator is 0 or its denominator is (which no angle can be).
double FractionValue(const TavRational& fraction)
{
    return fraction.numerator == 0 || fraction.denominator == 0
               ? 0.0
               : static_cast<double>(fraction.numerator) / fraction.denominator;
}

// Rounded down in single precision, as the integer edits show it.
uint32_t WholePart(double value)
{
    // Single precision absorbs tiny shortfalls: 48.9999999 is 49 as a float, so the result is 49
    // and not 48. Numbers too large for the type are capped, since casting them would be
    // undefined.
    const double whole = std::floor(static_cast<float>(value));
    return whole >= std::numeric_limits<uint32_t>::max() ? std::numeric_limits<uint32_t>::max()
                                                          : static_cast<uint32_t>(whole);
}

// The same angle with each fraction in lowest terms, as readers show it (24/1 rather than 24000/1000):
// the kind reduces what it reads from raw data.
CTavVarPtr Reduced(const CTavVarExifGpsCoord& value)
{
    // Three fractions of two 32-bit numbers make 24 bytes. Both calls must name the same byte
    // order, or the numbers come back scrambled. If either call fails, an unreduced copy is
    // returned.
    std::array<uint8_t, 24> raw{};
    auto reduced = MakeTav<CTavVarExifGpsCoord>();
    if (!value.GetData(raw.data(), raw.size(), TavLittleEndian) ||
        !reduced->SetData(raw.data(), raw.size(), 3, TavLittleEndian))
        return value.Clone();
    return reduced;
}

} // namespace

// Builds and wires the controls, then shows the zero values with "None" chosen. The button ids are
// the Mode values, which is what lets GetMode cast the checked id.
CEditGpsCoordDlg::CEditGpsCoordDlg(CoordinateAxis axis, QWidget* parent)
    : QDialog(parent),
      m_axis(axis),
      m_modes(new QButtonGroup(this)),
      m_showWarning([](QWidget* owner, const QString& text) { QMessageBox::warning(owner, QString(), text); })
{
    setWindowTitle(tr("Edit Coordinates"));
    auto* grid = new QGridLayout;
    const std::array<QString, 4> radioTexts{tr("None"), tr("Degrees/Minutes/Seconds"), tr("GPS Coordinates"),
                                            tr("Decimal Degrees")};
    for (int mode = None; mode <= Decimal; ++mode) {
        m_radios[mode] = new QRadioButton(radioTexts[mode], this);
        m_modes->addButton(m_radios[mode], mode);
        // "None" takes row 0 and the notations rows 1, 3 and 5 (mode * 2 - 1), which leaves rows
        // 2, 4 and 6 for the edits placed by kEditPlaces.
        grid->addWidget(m_radios[mode], mode * 2 - (mode == None ? 0 : 1), 0, 1, 6);
    }
    for (int edit = DmsDegrees; edit < EditCount; ++edit) {
        const EditPlace& place = kEditPlaces[edit];
        m_edits[edit] = new QLineEdit(this);
        m_edits[edit]->setAccessibleName(tr(place.name));
        m_edits[edit]->setObjectName(QString::fromLatin1(place.name));
        grid->addWidget(m_edits[edit], place.row, place.column, 1, place.columnSpan);
        grid->addWidget(new QLabel(QString::fromUtf8(place.mark), this), place.row, place.column + place.columnSpan);
        // textChanged fires for setText as well as for typing, so OnCoordEdited has to test
        // m_exchangeReady.
        connect(m_edits[edit], &QLineEdit::textChanged, this, [this, edit] { OnCoordEdited(static_cast<Edit>(edit)); });
    }
    // Checked before the signal is connected, so the explicit EnableForCoordMode at the end sets
    // the first state.
    m_radios[None]->setChecked(true);
    // The signal comes for the radio that goes off and for the one that goes on; only the second
    // counts.
    connect(m_modes, &QButtonGroup::idToggled, this, [this](int, bool checked) {
        if (checked)
            EnableForCoordMode();
    });

    auto* paste = new QPushButton(tr("Paste"), this);
    paste->setToolTip(tr("Paste a coordinate copied from a map (Ctrl+Shift+V)"));
    connect(paste, &QPushButton::clicked, this, &CEditGpsCoordDlg::PasteCoordinate);
    auto* shortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_V), this);
    connect(shortcut, &QShortcut::activated, this, &CEditGpsCoordDlg::PasteCoordinate);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->addButton(paste, QDialogButtonBox::ActionRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &CEditGpsCoordDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(buttons);
    // Also sets m_exchangeReady, which starts as false; without this call typing would convert
    // nothing.
    ExchangeCoordDialog(false);
    EnableForCoordMode();
}

// Loads the fields of the notation the value opens in and derives the others. 48/1, 51/1, 2988/100
// opens as 48° 51' 29.88" and gives 51.498 GPS minutes and 48.8583 degrees. If the conversion
// refuses the angle, the loaded numbers are still shown and the other notations keep what they
// had.
void CEditGpsCoordDlg::SetCoordinate(const CTavVarPtr& value)
{
    const auto* coordinate = TavCast<const CTavVarExifGpsCoord>(value.Get());
    if (!coordinate || coordinate->GetCount() < 3)
        return;
    const double degrees = FractionValue(coordinate->GetRational(0));
    const double minutes = FractionValue(coordinate->GetRational(1));
    if (coordinate->GetRational(2).numerator != 0) {
        m_radios[DegMinSec]->setChecked(true);
        m_dmsDegrees = WholePart(degrees);
        m_dmsMinutes = WholePart(minutes);
        m_dmsSeconds = FractionValue(coordinate->GetRational(2));
        FromDms();
    } else {
        m_radios[DegMin]->setChecked(true);
        m_gpsDegrees = WholePart(degrees);
        m_gpsMinutes = minutes;
        FromGps();
    }
    ExchangeCoordDialog(false);
    EnableForCoordMode();
}

// Works from the fields as last read and does not read the edits itself. A setter that returns
// false yields null.
CTavVarPtr CEditGpsCoordDlg::GetCoordinate() const
{
    auto value = MakeTav<CTavVarExifGpsCoord>();
    // Caps at 181, which is still beyond the limits for degrees and minutes but stays positive in
    // the cast to a signed type.
    const auto whole = [](uint32_t number) { return static_cast<int32_t>(std::min<uint32_t>(number, kMaxLongitude + 1)); };
    bool set = false;
    switch (GetMode()) {
    case DegMinSec:
        set = value->SetDegMinSec(whole(m_dmsDegrees), whole(m_dmsMinutes), m_dmsSeconds);
        break;
    case DegMin:
        set = value->SetDegMin(whole(m_gpsDegrees), m_gpsMinutes);
        break;
    case Decimal:
        set = value->SetDegrees(m_decimalDegrees);
        break;
    case None:
        break;
    }
    return set ? Reduced(*value) : CTavVarPtr();
}

// checkedId is -1 when no radio is checked; that reads as None.
CEditGpsCoordDlg::Mode CEditGpsCoordDlg::GetMode() const { return static_cast<Mode>(std::max(m_modes->checkedId(), 0)); }

// Enables the edits explicitly, since checking a radio that is already checked emits no signal.
void CEditGpsCoordDlg::SetMode(Mode mode)
{
    m_radios[mode]->setChecked(true);
    EnableForCoordMode();
}

void CEditGpsCoordDlg::EnableForCoordMode()
{
    const Mode mode = GetMode();
    // Listed in Edit order, so a new edit needs its mode added at the same position.
    const std::array<Mode, EditCount> editModes{DegMinSec, DegMinSec, DegMinSec, DegMin, DegMin, Decimal};
    for (int edit = DmsDegrees; edit < EditCount; ++edit)
        m_edits[edit]->setEnabled(editModes[edit] == mode);
}

uint32_t CEditGpsCoordDlg::MaxDegrees() const { return m_axis == CoordinateAxis::Latitude ? kMaxLatitude : kMaxLongitude; }

// Each conversion also refuses a whole angle beyond the axis's largest (90° 30' for a latitude).
bool CEditGpsCoordDlg::FromDms()
{
    const double decimal = m_dmsDegrees + (m_dmsMinutes + m_dmsSeconds / 60) / 60;
    // The negated range refuses NaN too. Nothing is assigned before the checks pass, so a refused
    // angle leaves the other notations as they were.
    if (m_dmsDegrees > MaxDegrees() || m_dmsMinutes > kMaxMinutes || !(m_dmsSeconds >= 0 && m_dmsSeconds <= 60) ||
        decimal > MaxDegrees())
        return false;
    m_gpsDegrees = m_dmsDegrees;
    // 12° 30' 36" gives 30 + 36 / 60 = 30.6 GPS minutes and 12.51 degrees.
    m_gpsMinutes = m_dmsMinutes + m_dmsSeconds / 60;
    m_decimalDegrees = decimal;
    return true;
}

bool CEditGpsCoordDlg::FromGps()
{
    const double decimal = m_gpsDegrees + m_gpsMinutes / 60;
    if (m_gpsDegrees > MaxDegrees() || !(m_gpsMinutes >= 0 && m_gpsMinutes <= 60) || decimal > MaxDegrees())
        return false;
    m_decimalDegrees = decimal;
    m_dmsDegrees = m_gpsDegrees;
    m_dmsMinutes = static_cast<uint32_t>(std::floor(m_gpsMinutes));
    // 51.498 minutes split into 51 whole minutes and 0.498 * 60 = 29.88 seconds.
    m_dmsSeconds = Cleaned((m_gpsMinutes - std::floor(m_gpsMinutes)) * 60, m_gpsMinutes);
    return true;
}

bool CEditGpsCoordDlg::FromDecimal()
{
    if (!(m_decimalDegrees >= 0 && m_decimalDegrees <= MaxDegrees()))
        return false;
    const double whole = std::floor(m_decimalDegrees);
    m_gpsDegrees = m_dmsDegrees = static_cast<uint32_t>(whole);
    // Cleaned before the floor below: a product just short of 33, such as 32.99999999999996, would
    // otherwise become 32 minutes and 60 seconds instead of 33 and 0.
    m_gpsMinutes = Cleaned((m_decimalDegrees - whole) * 60, m_decimalDegrees);
    m_dmsMinutes = static_cast<uint32_t>(std::floor(m_gpsMinutes));
    m_dmsSeconds = Cleaned((m_gpsMinutes - std::floor(m_gpsMinutes)) * 60, m_gpsMinutes);
    return true;
}

// Takes the chosen notation's fields as the source and overwrites the other two. It returns false
// for "None" as well, so accept tests for that mode first.
bool CEditGpsCoordDlg::ConvertFromMode()
{
    switch (GetMode()) {
    case DegMinSec:
        return FromDms();
    case DegMin:
        return FromGps();
    case Decimal:
        return FromDecimal();
    case None:
        break;
    }
    return false;
}

// The tests run in this order: skip changes made by the code itself, read the edited number,
// convert. A number that can't be read or is out of range is reported at once, and the other edits
// keep their text.
void CEditGpsCoordDlg::OnCoordEdited(Edit edit)
{
    if (!m_exchangeReady || !ExchangeEdit(edit, true) || !ConvertFromMode())
        return;
    m_exchangeReady = false;
    for (int other = DmsDegrees; other < EditCount; ++other) {
        // Rewriting the edit being typed in would change the text under the cursor, turning "1."
        // into "1".
        if (other != edit)
            ExchangeEdit(static_cast<Edit>(other), false);
    }
    m_exchangeReady = true;
}

// Moves all six numbers, from the edits to the fields when saving and the other way otherwise.
// Saving stops at the first refused edit; fields read before it keep their new numbers.
bool CEditGpsCoordDlg::ExchangeCoordDialog(bool save)
{
    m_exchangeReady = false;
    bool exchanged = true;
    for (int edit = DmsDegrees; edit < EditCount && exchanged; ++edit)
        exchanged = ExchangeEdit(static_cast<Edit>(edit), save);
    // Ready again after a refused entry too, so that conversions follow the correction.
    m_exchangeReady = true;
    return exchanged;
}

// Pairs each edit with its field and upper limit, for both directions. Only reading can fail.
bool CEditGpsCoordDlg::ExchangeEdit(Edit edit, bool save)
{
    const auto exchangeUnsigned = [&](uint32_t& value, uint32_t upper) {
        if (save)
            return ReadUnsigned(edit, value, upper);
        m_edits[edit]->setText(QString::number(value));
        return true;
    };
    const auto exchangeDouble = [&](double& value, double upper) {
        if (save)
            return ReadDouble(edit, value, upper);
        m_edits[edit]->setText(NumberText(value));
        return true;
    };
    switch (edit) {
    case DmsDegrees:
        return exchangeUnsigned(m_dmsDegrees, MaxDegrees());
    case DmsMinutes:
        return exchangeUnsigned(m_dmsMinutes, kMaxMinutes);
    case DmsSeconds:
        return exchangeDouble(m_dmsSeconds, kMaxMinutes);
    case GpsDegrees:
        return exchangeUnsigned(m_gpsDegrees, MaxDegrees());
    case GpsMinutes:
        return exchangeDouble(m_gpsMinutes, kMaxMinutes);
    case DecimalDegrees:
    // Not an edit: the loops stop before it, and it is listed to complete the switch.
    case EditCount:
        break;
    }
    return exchangeDouble(m_decimalDegrees, MaxDegrees());
}

bool CEditGpsCoordDlg::ReadUnsigned(Edit edit, uint32_t& value, uint32_t upper)
{
    const QString text = m_edits[edit]->text().left(kMaxNumberLength).trimmed();
    // Read in 64 bits so that a number beyond 32 bits is noticed: 5000000000 only beeps, while 95
    // for a latitude gets the range message.
    uint64_t number = 0;
    // Rules out signs, points and exponents. Digits of other scripts pass here but fail in
    // ReadNumber.
    const bool digits = !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) { return c.isDigit(); });
    if (!digits || !ReadNumber(text, number) || number > std::numeric_limits<uint32_t>::max())
        return ReportNotANumber(edit);
    if (number > upper)
        return ReportRange(edit, QString::number(number), QString::number(upper));
    value = static_cast<uint32_t>(number);
    return true;
}

bool CEditGpsCoordDlg::ReadDouble(Edit edit, double& value, double upper)
{
    double number = 0;
    // from_chars also reads "inf" and "nan", which isfinite turns away.
    if (!ReadNumber(m_edits[edit]->text(), number) || !std::isfinite(number))
        return ReportNotANumber(edit);
    if (number < 0 || number > upper)
        return ReportRange(edit, NumberText(number), NumberText(upper));
    value = number;
    return true;
}

// The message comes first, so that the focus moves after the default modal box has closed. Returns
// false, so a reader can return the report directly.
bool CEditGpsCoordDlg::ReportRange(Edit edit, const QString& value, const QString& upper)
{
    m_showWarning(this, tr("%1: %2 is out of range. Enter a number from 0 to %3 (both included).")
                            .arg(m_edits[edit]->accessibleName(), value, upper));
    return ReportNotANumber(edit);
}

bool CEditGpsCoordDlg::ReportNotANumber(Edit edit)
{
    Beep();
    m_edits[edit]->setFocus(Qt::OtherFocusReason);
    return false;
}

// Limits on single edits are not enough: for a latitude 90 and 30 each pass, but 90° 30' does not.
// Hence the conversion after the reading, with the focus sent to the degrees of the chosen
// notation when it fails.
void CEditGpsCoordDlg::accept()
{
    if (!ExchangeCoordDialog(true))
        return;
    if (GetMode() != None && !ConvertFromMode()) {
        const Edit degrees = GetMode() == DegMinSec ? DmsDegrees : GetMode() == DegMin ? GpsDegrees : DecimalDegrees;
        m_showWarning(this, tr("%1: the whole angle must be at most %2 degrees.")
                                .arg(m_axis == CoordinateAxis::Latitude ? tr("Latitude") : tr("Longitude"))
                                .arg(MaxDegrees()));
        ReportNotANumber(degrees);
        return;
    }
    QDialog::accept();
}

void CEditGpsCoordDlg::PasteCoordinate()
{
    const std::string text = QGuiApplication::clipboard()->text().toStdString();
    const std::optional<PastedCoordinate> pasted = ReadPastedCoordinate(text, m_axis);
    if (!pasted) {
        Beep();
        return;
    }
    ApplyPasted(*pasted);
    // Cleared so that the other half of an earlier pair doesn't remain after a single coordinate
    // is pasted.
    m_pastedOther.reset();
    if (const std::optional<PastedPair> pair = ReadPastedPair(text)) {
        const bool latitude = m_axis == CoordinateAxis::Latitude;
        m_pastedReference = latitude ? pair->latitude.reference : pair->longitude.reference;
        // The half for the other axis is kept for the caller: a latitude dialog keeps the
        // longitude.
        m_pastedOther = latitude ? pair->longitude : pair->latitude;
    }
}

void CEditGpsCoordDlg::ApplyPasted(const PastedCoordinate& pasted)
{
    switch (pasted.notation) {
    case CoordinateNotation::DegMinSec:
        m_dmsDegrees = static_cast<uint32_t>(pasted.degrees);
        m_dmsMinutes = static_cast<uint32_t>(pasted.minutes);
        m_dmsSeconds = pasted.seconds;
        SetMode(DegMinSec);
        break;
    case CoordinateNotation::DegMin:
        m_gpsDegrees = static_cast<uint32_t>(pasted.degrees);
        m_gpsMinutes = pasted.minutes;
        SetMode(DegMin);
        break;
    case CoordinateNotation::Decimal:
        m_decimalDegrees = pasted.degrees;
        SetMode(Decimal);
        break;
    }
    // Must follow SetMode, because the conversion starts from the checked mode. A refused angle is
    // still shown as pasted, and accept checks it again.
    ConvertFromMode();
    ExchangeCoordDialog(false);
    m_pastedReference = pasted.reference;
}
