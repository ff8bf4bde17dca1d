/*
 * Joins the rows of the separate maker sources into one list of numbered groups, running from 12
 * to 50 without a gap. Only the extern declarations of the rows are visible here, so their lengths
 * come from the bounds in MakerNoteRows.h. An empty pair of braces gives a group with a number and
 * a name but no rows.
 */
#include "registry/BuiltinTables.h"
#include "registry/MakerNoteRows.h"

namespace TAVLib {

namespace {

// Group numbers are the maker-note IFD ids of the engine's older releases (ExifGroups.cpp maps them
// to today's group names). Groups without rows are still created.
constexpr TavGroupTable kMakerNoteGroups[] = {
    {12, "CanonMN", kCanonRows},
    {13, "CanonCS", kCanonCsRows},
    {14, "CanonSI", kCanonSiRows},
    {15, "CanonCF", kCanonCfRows},
    {16, "CanonPI", kCanonPiRows},
    {17, "CanonPaI", kCanonPaRows},
    {18, "FujifilmMN", kFujifilmRows},
    {19, "MinoltaMN", kMinoltaRows},
    {20, "Minolta5DCS", kMinoltaCs5DRows},
    {21, "Minolta7DCS", kMinoltaCs7DRows},
    {22, "MinoltaOldCS", {}},
    {23, "MinoltaNewCS", kMinoltaCsNewRows},
    {24, "Nikon1MN", kNikon1Rows},
    {25, "Nikon2MN", kNikon2Rows},
    {26, "Nikon3MN", kNikon3Rows},
    {27, "Nikon Preview", {}},
    {28, "OlympusMN", kOlympusRows},
    {29, "Olympus2MN", {}},
    {30, "OlympusCsMN", kOlympusCsRows},
    {31, "OlympusEqMN", kOlympusEqRows},
    {32, "OlympusRdMN", kOlympusRdRows},
    {33, "OlimpusRd2MN", kOlympusRd2Rows},
    {34, "OlympusIpMN", kOlympusIpRows},
    {35, "OlympusFiMN", kOlympusFiRows},
    {36, "OlympusFe1MN", kOlympusFe1Rows},
    {37, "OlympusFe2MN", {}},
    {38, "OlympusFe3MN", {}},
    {39, "OlympusFe4MN", {}},
    {40, "OlympusFe5MN", {}},
    {41, "OlympusFe6MN", {}},
    {42, "OlympusFe7MN", {}},
    {43, "OlympusFe8MN", {}},
    {44, "OlympusFe9MN", {}},
    {45, "OlympusRiMN", kOlympusRiRows},
    {46, "PanasonicMN", kPanasonicRows},
    {47, "PanasonicRawMN", kPanasonicRawRows},
    {48, "PentaxMN", kPentaxRows},
    {49, "SigmaMN", kSigmaRows},
    {50, "SonyMN", kSonyRows},
};

} // namespace

// The span refers to a constant array with static storage, so it stays valid for the whole run and
// callers need not copy or free anything.
std::span<const TavGroupTable> MakerNoteGroupTables() { return kMakerNoteGroups; }

} // namespace TAVLib
