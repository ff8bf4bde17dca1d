// Reading a coordinate, or a latitude/longitude pair, in the forms people copy from maps and other
// tools: "48.8566, 2.3522", "48°51'24\"N 2°21'8\"E", "N 48 51.4 E 2 21.13", "geo:48.8566,2.3522".
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

enum class CoordinateAxis { Latitude, Longitude };

// The notations of the coordinate dialog, numbered as its modes.
enum class CoordinateNotation { DegMinSec = 1, DegMin = 2, Decimal = 3 };

struct PastedCoordinate {
    CoordinateNotation notation = CoordinateNotation::Decimal;
    // The numbers as written, without sign: degrees, then minutes and seconds as the notation has them.
    double degrees = 0;
    double minutes = 0;
    double seconds = 0;
    // 'N', 'S', 'E' or 'W' when the text gives the hemisphere by a letter or a sign (in a pair, an
    // unsigned number is North or East); 0 otherwise.
    char reference = 0;
};

struct PastedPair {
    PastedCoordinate latitude;
    PastedCoordinate longitude;
};

// The coordinate of the axis; from a pair, the latitude is the first (or the one marked N/S) and the
// longitude the second. Nothing when the text does not read as a coordinate of that axis.
std::optional<PastedCoordinate> ReadPastedCoordinate(std::string_view text, CoordinateAxis axis);

// Both coordinates, each with its hemisphere, when the text is a latitude/longitude pair; nothing
// for a single coordinate.
std::optional<PastedPair> ReadPastedPair(std::string_view text);
