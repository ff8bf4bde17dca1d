#include "registry/ExifGroups.h"

#include <exiv2/exiv2.hpp>

#include <array>
#include <unordered_map>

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

const Exiv2::GroupInfo* EngineGroups()
{
    try {
        return Exiv2::ExifTags::groupList();
    } catch (const std::exception&) {
        return nullptr;
    }
}

// Both directions for the fixed groups and for every engine group that has no fixed number.
class GroupIndex {
public:
    GroupIndex()
    {
        for (const GroupName& name : kGroupNames)
            Add(name.group, name.engineName);
        AddEngineGroups();
    }

    int32_t FromEngine(std::string_view engineGroup) const
    {
        auto it = m_fromEngine.find(engineGroup);
        return it == m_fromEngine.end() ? 0 : it->second;
    }

    const char* ToEngine(int32_t group) const
    {
        return group > 0 && group < static_cast<int32_t>(m_toEngine.size()) ? m_toEngine[static_cast<size_t>(group)]
                                                                            : nullptr;
    }

private:
    // The first name given for a number is the one written back.
    void Add(int32_t group, const char* engineName)
    {
        m_fromEngine.emplace(engineName, group);
        if (!m_toEngine[static_cast<size_t>(group)])
            m_toEngine[static_cast<size_t>(group)] = engineName;
    }

    // The engine's group names are static texts, so they can be referenced.
    void AddEngineGroups()
    {
        int32_t next = kFirstEngineExifGroup;
        for (const Exiv2::GroupInfo* info = EngineGroups(); info && info->tagList_; ++info) {
            if (next >= static_cast<int32_t>(m_toEngine.size()))
                return;
            if (!m_fromEngine.contains(info->groupName_))
                Add(next++, info->groupName_);
        }
    }

    std::unordered_map<std::string_view, int32_t> m_fromEngine;
    std::array<const char*, 256> m_toEngine{};
};

const GroupIndex& Index()
{
    static const GroupIndex index;
    return index;
}

} // namespace

int32_t ExifGroupFromEngine(std::string_view engineGroup) { return Index().FromEngine(engineGroup); }

const char* ExifGroupToEngine(int32_t group) { return Index().ToEngine(group); }

} // namespace TAVLib
