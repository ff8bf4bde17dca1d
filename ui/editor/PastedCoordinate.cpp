/*
 * Turns pasted text into degrees, minutes, seconds and a hemisphere. The text first loses a geo
 * scheme, then is split into written coordinates without regard to the axis; afterwards the one
 * for the wanted axis is chosen, range-checked and converted. Reading a pair reuses the single
 * reader once per axis and fills in hemispheres the text left out. Input that does not fit yields
 * no value rather than a partial one.
 */
#include "ui/editor/PastedCoordinate.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <string>
#include <vector>

namespace {

// One coordinate as written: up to three numbers, a sign on the first, a hemisphere letter.
struct WrittenCoordinate {
    std::vector<double> numbers;
    char sign = 0;
    char letter = 0;
};

bool IsHemisphere(char c) { return c == 'N' || c == 'S' || c == 'E' || c == 'W'; }
bool IsLatitudeLetter(char c) { return c == 'N' || c == 'S'; }

// Degree, minute and second marks, typographic and plain, separate numbers like spaces do.
size_t MarkLength(std::string_view rest)
{
    for (std::string_view mark : {"\u00B0", "\u00BA", "\u2032", "\u2033", "\u2019", "\u201D", "deg"}) {
        if (rest.starts_with(mark))
            return mark.size();
    }
    const char c = rest.front();
    return c == '\'' || c == '"' || c == ' ' || c == '\t' || c == '\n' || c == '\r' ? 1 : 0;
}

// "geo:48.8566,2.3522?z=12" becomes "48.8566,2.3522". Parameters are cut only after the scheme,
// because in other text a semicolon separates coordinates.
std::string_view WithoutGeoScheme(std::string_view text)
{
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
        text.remove_prefix(1);
    if (text.size() >= 4 && std::tolower(static_cast<unsigned char>(text[0])) == 'g' &&
        std::tolower(static_cast<unsigned char>(text[1])) == 'e' &&
        std::tolower(static_cast<unsigned char>(text[2])) == 'o' && text[3] == ':') {
        text.remove_prefix(4);
        // Parameters such as ";u=35" or "?z=12" follow the coordinates.
        text = text.substr(0, text.find_first_of(";?"));
    }
    return text;
}

// Splits the text into coordinates; false when something in it is not part of a coordinate.
bool SplitCoordinates(std::string_view text, std::vector<WrittenCoordinate>& coordinates)
{
    WrittenCoordinate current;
    // Set when the first thing other than a mark or space is a letter. It decides for the whole
    // text whether a letter opens a coordinate or closes one.
    bool lettersLead = false;
    bool first = true;
    // Drops a coordinate without numbers, so calling it twice in a row, as for a letter followed
    // by a comma, adds no empty entry.
    const auto finish = [&] {
        if (!current.numbers.empty())
            coordinates.push_back(current);
        current = {};
    };
    while (!text.empty()) {
        if (const size_t mark = MarkLength(text)) {
            text.remove_prefix(mark);
            continue;
        }
        const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(text.front())));
        if (IsHemisphere(c)) {
            if (first)
                lettersLead = true;
            if (lettersLead) {
                // In "N 48 51.4 E 2 21.13" the E stores 48 51.4 with N, then becomes the letter of
                // the next coordinate.
                finish();
                current.letter = c;
            } else {
                // A trailing letter needs numbers before it: in "48 N 2 E" the N ends the first
                // coordinate and the E the second.
                if (current.numbers.empty())
                    return false;
                current.letter = c;
                finish();
            }
            text.remove_prefix(1);
        } else if (c == ',' || c == ';') {
            // A separator must follow a coordinate (one a trailing letter ended counts).
            if (current.numbers.empty() && !current.letter && coordinates.empty())
                return false;
            finish();
            text.remove_prefix(1);
        } else {
            char sign = 0;
            if (c == '+' || c == '-') {
                sign = c;
                // The sign is removed by hand because from_chars does not accept a leading plus.
                text.remove_prefix(1);
            }
            double number = 0;
            const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
            // A sign may stand only before a coordinate's first number: "48.8, -2.3" is split at
            // the comma first, while "48.8 -2.3" is refused.
            if (error != std::errc() || (sign && !current.numbers.empty()))
                return false;
            // A fourth number starts a new coordinate, so "48 51 24 2 21 8" splits into two of
            // three numbers. This also keeps the count within what ToCoordinate expects.
            if (current.numbers.size() == 3)
                finish();
            if (sign)
                current.sign = sign;
            current.numbers.push_back(number);
            text.remove_prefix(static_cast<size_t>(end - text.data()));
        }
        first = false;
    }
    finish();
    return true;
}

char ReferenceOf(const WrittenCoordinate& written, CoordinateAxis axis)
{
    // A letter takes precedence over a sign; with neither, the hemisphere stays open as 0.
    if (written.letter)
        return written.letter;
    const bool latitude = axis == CoordinateAxis::Latitude;
    if (written.sign == '-')
        return latitude ? 'S' : 'W';
    if (written.sign == '+')
        return latitude ? 'N' : 'E';
    return 0;
}

// Needs one to three numbers, which SplitCoordinates ensures for what it stores.
std::optional<PastedCoordinate> ToCoordinate(const WrittenCoordinate& written, CoordinateAxis axis)
{
    const std::vector<double>& numbers = written.numbers;
    for (size_t index = 0; index < numbers.size(); ++index) {
        const bool last = index + 1 == numbers.size();
        // Only the last number may have a fraction; minutes and seconds stay below 60.
        if (!std::isfinite(numbers[index]) || (!last && numbers[index] != std::floor(numbers[index])) ||
            (index > 0 && numbers[index] >= 60))
            return std::nullopt;
    }
    const double limit = axis == CoordinateAxis::Latitude ? 90 : 180;
    // 48 51 24 gives 48 + 0.85 + 0.00667, about 48.8567. Testing the sum, not the degrees alone,
    // refuses 90 0 1 as a latitude.
    const double degrees = numbers[0] + (numbers.size() > 1 ? numbers[1] / 60 : 0) + (numbers.size() > 2 ? numbers[2] / 3600 : 0);
    if (degrees > limit)
        return std::nullopt;
    PastedCoordinate coordinate;
    // Three numbers give 1 (DegMinSec), two give 2 (DegMin), one gives 3 (Decimal); this depends
    // on the enum's values.
    coordinate.notation = static_cast<CoordinateNotation>(4 - numbers.size());
    coordinate.degrees = numbers[0];
    coordinate.minutes = numbers.size() > 1 ? numbers[1] : 0;
    coordinate.seconds = numbers.size() > 2 ? numbers[2] : 0;
    coordinate.reference = ReferenceOf(written, axis);
    return coordinate;
}

} // namespace

std::optional<PastedCoordinate> ReadPastedCoordinate(std::string_view text, CoordinateAxis axis)
{
    std::vector<WrittenCoordinate> coordinates;
    if (!SplitCoordinates(WithoutGeoScheme(text), coordinates) || coordinates.empty() || coordinates.size() > 2)
        return std::nullopt;
    const bool wantLatitude = axis == CoordinateAxis::Latitude;
    const WrittenCoordinate* chosen = nullptr;
    if (coordinates.size() == 1) {
        chosen = &coordinates.front();
    } else {
        // Letters say which is which; without them the latitude comes first.
        const bool swapped = coordinates[0].letter && !IsLatitudeLetter(coordinates[0].letter);
        // For "E 2 N 48" swapped is true, so the latitude is taken from index 1 and the longitude
        // from index 0.
        chosen = &coordinates[(wantLatitude != swapped) ? 0 : 1];
    }
    // Refuses a letter of the other axis, such as "2 E" read as a latitude, or the second half of
    // "N 48 N 2" read as a longitude.
    if (chosen->letter && IsLatitudeLetter(chosen->letter) != wantLatitude)
        return std::nullopt;
    return ToCoordinate(*chosen, axis);
}

std::optional<PastedPair> ReadPastedPair(std::string_view text)
{
    std::vector<WrittenCoordinate> coordinates;
    // The count is checked here because the single reader would accept a lone "48.8" for both
    // axes.
    if (!SplitCoordinates(WithoutGeoScheme(text), coordinates) || coordinates.size() != 2)
        return std::nullopt;
    std::optional<PastedCoordinate> latitude = ReadPastedCoordinate(text, CoordinateAxis::Latitude);
    std::optional<PastedCoordinate> longitude = ReadPastedCoordinate(text, CoordinateAxis::Longitude);
    if (!latitude || !longitude)
        return std::nullopt;
    // Maps write the southern and western halves with a minus and leave the others unsigned.
    if (!latitude->reference)
        latitude->reference = 'N';
    if (!longitude->reference)
        longitude->reference = 'E';
    return PastedPair{*latitude, *longitude};
}
