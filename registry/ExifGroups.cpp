#include "registry/ExifGroups.h"

#include <array>

namespace TAVLib {

namespace {

struct GroupName {
    int32_t group;
    const char* engineName;
};

// Our groups 1 to 50 keep the numbers of the engine's older releases; the engine now names them.
// Group 50 has two engine groups: notes with the "SONY DSC" header (Sony1) and plain IFDs (Sony2).
// Both read into 50; writes go to Sony1.
constexpr GroupName kGroupNames[] = {
    {1, "Image"},          {2, "Photo"},         {3, "GPSInfo"},       {4, "Iop"},
    {5, "Thumbnail"},      {6, "Image2"},        {7, "SubImage1"},     {8, "SubImage2"},
    {9, "SubImage3"},      {10, "SubImage4"},    {11, "MakerNote"},    {12, "Canon"},
    {13, "CanonCs"},       {14, "CanonSi"},      {15, "CanonCf"},      {16, "CanonPi"},
    {17, "CanonPa"},       {18, "Fujifilm"},     {19, "Minolta"},      {20, "MinoltaCs5D"},
    {21, "MinoltaCs7D"},   {22, "MinoltaCsOld"}, {23, "MinoltaCsNew"}, {24, "Nikon1"},
    {25, "Nikon2"},        {26, "Nikon3"},       {27, "NikonPreview"}, {28, "Olympus"},
    {29, "Olympus2"},      {30, "OlympusCs"},    {31, "OlympusEq"},    {32, "OlympusRd"},
    {33, "OlympusRd2"},    {34, "OlympusIp"},    {35, "OlympusFi"},    {36, "OlympusFe1"},
    {37, "OlympusFe2"},    {38, "OlympusFe3"},   {39, "OlympusFe4"},   {40, "OlympusFe5"},
    {41, "OlympusFe6"},    {42, "OlympusFe7"},   {43, "OlympusFe8"},   {44, "OlympusFe9"},
    {45, "OlympusRi"},     {46, "Panasonic"},    {47, "PanasonicRaw"}, {48, "Pentax"},
    {49, "Sigma"},         {50, "Sony1"},        {50, "Sony2"},
};

} // namespace

int32_t ExifGroupFromEngine(std::string_view engineGroup)
{
    for (const GroupName& name : kGroupNames) {
        if (engineGroup == name.engineName)
            return name.group;
    }
    return 0;
}

const char* ExifGroupToEngine(int32_t group)
{
    for (const GroupName& name : kGroupNames) {
        if (name.group == group)
            return name.engineName;
    }
    return nullptr;
}

} // namespace TAVLib
