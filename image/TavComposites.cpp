/*
 * Reads a composite item from its EXIF, XMP or IPTC form by precedence, and writes an item to
 * those forms together. The reading helpers turn each form into a list of texts, so that
 * ReadComposite can choose between forms and ReconcileStaleIptc can compare them. WriteComposite
 * checks the items before it touches the container, then hands them to the EXIF, IPTC and XMP
 * writers in turn. An empty list means "no value" on reading and "remove" on writing. A removed
 * entry stays in the container without a value and marked EntryChanged, so loops over entries have
 * to allow for a null value.
 */
#include "image/TavComposites.h"

#include "core/TavTextUtil.h"
#include "core/TavTranslate.h"
#include "core/TavVarDate.h"
#include "core/TavVarText.h"
#include "image/CompositeText.h"
#include "registry/TagsRegistry.h"

#include <algorithm>
#include <optional>
#include <set>

namespace TAVLib {

namespace {

using enum TavMwgKind;

constexpr std::string_view kLanguagePrefix = "lang=";
// Ends with kLanguagePrefix: CompositeItems steps back by the prefix's length so that the next
// item keeps its "lang=".
constexpr std::string_view kLanguageSeparator = "; lang=";
// Also stands for an item without a prefix, so a plain text and "lang=x-default ..." count as the
// same language in the check for duplicates.
constexpr std::string_view kDefaultLanguage = "x-default";
// A text cut at a character boundary ends up to three bytes short of the bound.
constexpr size_t kLongestCharacter = 4;

// 0 stands for "no such tag": a composite without this form has a null path. The searches through
// entries test for 0 before they start.
uint32_t IdOf(const char* path)
{
    const CTagsRegistryServer* registry = GetTagRegistry();
    return path && registry ? registry->GetTagId(path) : 0;
}

const CTagsRegNodeTag* TagOf(const char* path)
{
    const CTagsRegistryServer* registry = GetTagRegistry();
    return path && registry ? registry->FindTagNode(path) : nullptr;
}

// As the guidelines read an EXIF text: blank when it holds nothing but spaces.
bool IsBlank(std::string_view text) { return text.find_first_not_of(' ') == std::string_view::npos; }

// A value that cannot give its text reads as empty, and so counts the same as a text that is not
// there.
std::string TextOf(const CTavVar& value)
{
    std::string text;
    return value.GetText(text, 0) ? text : std::string();
}

// The stored bytes up to a NUL: a date's text follows the locale, its raw form does not.
std::string RawOf(const CTavVar& value)
{
    std::string raw(static_cast<size_t>(value.GetSize()), '\0');
    if (!value.GetData(raw.data(), static_cast<int32_t>(raw.size()), TavLittleEndian))
        return {};
    // Without a NUL, find gives npos and the whole buffer is kept.
    return raw.substr(0, raw.find('\0'));
}

// An absent tag gives an empty text, so the optional parts of a date can be passed on without a
// test of their own.
std::string RawAt(const CTavMetadata& metadata, const char* path)
{
    const CTavVarPtr value = metadata.GetValue(IdOf(path));
    return value ? RawOf(*value) : std::string();
}

// Every valued entry of a tag, in order.
std::vector<CTavVarPtr> ValuesOf(const CTavMetadata& metadata, uint32_t id)
{
    std::vector<CTavVarPtr> values;
    // An id of 0 starts the loop at an empty position, so it ends at once. FindEntry with p
    // continues after that entry.
    for (MetadataPosition p = id ? metadata.FindEntry(id) : MetadataPosition(); p; p = metadata.FindEntry(id, p)) {
        // Entries marked for removal have no value and are passed over.
        if (const CTavVarPtr& value = metadata.GetEntry(p).value)
            values.push_back(value);
    }
    return values;
}

bool IsLanguageItem(std::string_view item) { return item.starts_with(kLanguagePrefix); }

// The language of an item of a language alternative: its tag, or the default one.
std::string_view LanguageOf(std::string_view item)
{
    if (!IsLanguageItem(item))
        return kDefaultLanguage;
    item.remove_prefix(kLanguagePrefix.size());
    // "lang=fr Bonjour" gives "fr". Without a space, all that follows the prefix is taken as the
    // tag.
    return item.substr(0, item.find(' '));
}

// A text whose XMP form is a language alternative (dc:title, dc:description, dc:rights).
bool HasLanguages(const TavMwgComposite& composite)
{
    // Decided by the registered type as well as the kind: a list is an XMP array too, but its
    // items are separate values, not translations.
    const CTagsRegNodeTag* tag = TagOf(composite.xmpPath);
    return composite.kind == Text && tag && tag->GetType() == TavTypeXmpArray;
}

// Keeps the first item for the single-valued kinds, whatever number the container holds; a list
// passes through whole.
std::vector<std::string> FirstUnlessList(const TavMwgComposite& composite, std::vector<std::string> items)
{
    if (composite.kind != List && items.size() > 1)
        items.resize(1);
    return items;
}

// Turns an empty text into no items, which readers take as "try the next form" and writers as
// "remove".
std::vector<std::string> OneOrNone(std::string item)
{
    return item.empty() ? std::vector<std::string>() : std::vector<std::string>{std::move(item)};
}

std::vector<std::string> ExifItems(const CTavMetadata& metadata, const TavMwgComposite& composite)
{
    const CTavVarPtr value = metadata.GetValue(IdOf(composite.exifPath));
    if (!value)
        return {};
    // A date is put together from up to three tags, taken in raw form; the sub-second and offset
    // parts are empty where the photo lacks them.
    if (composite.kind == Date)
        return OneOrNone(ExifDateItem(RawOf(*value), RawAt(metadata, composite.exifSubSecPath),
                                      RawAt(metadata, composite.exifOffsetPath)));
    const std::string text = TextOf(*value);
    // A text of spaces alone counts as no value, so ReadComposite goes on to the XMP form. Other
    // texts keep their spaces.
    if (IsBlank(text))
        return {};
    // EXIF holds a list as one joined text, as WriteExif stores it, so it is split here.
    return composite.kind == List ? SplitListItems(text) : std::vector<std::string>{text};
}

std::vector<std::string> IptcItems(const CTavMetadata& metadata, const TavMwgComposite& composite)
{
    const std::vector<CTavVarPtr> values = ValuesOf(metadata, IdOf(composite.iptcPath));
    if (composite.kind == Date) {
        const std::vector<CTavVarPtr> times = ValuesOf(metadata, IdOf(composite.iptcTimePath));
        // The first date is paired with the first time. A time without a date gives nothing, and a
        // date without a time is passed on with an empty time.
        return values.empty() ? std::vector<std::string>()
                              : OneOrNone(IptcDateItem(RawOf(*values.front()), times.empty() ? "" : RawOf(*times.front())));
    }
    std::vector<std::string> items;
    for (const CTavVarPtr& value : values)
        items.push_back(TextOf(*value));
    return FirstUnlessList(composite, std::move(items));
}

std::vector<std::string> XmpItems(const CTavMetadata& metadata, const TavMwgComposite& composite)
{
    const CTavVarPtr value = metadata.GetValue(IdOf(composite.xmpPath));
    if (!value)
        return {};
    std::vector<std::string> items;
    if (const auto* array = TavCast<CTavVarXmpArray>(value.Get())) {
        items = array->GetItems();
        // Translations go before the first item is taken: "Hello", "lang=fr Bonjour" reads as
        // "Hello", while a lone "lang=fr Bonjour" reads as nothing.
        if (HasLanguages(composite))
            std::erase_if(items, IsLanguageItem);
    } else if (std::string text = TextOf(*value); !text.empty()) {
        // An XMP date is rewritten in the composite's own notation, so that it compares equal to
        // the same date read from EXIF or IPTC.
        items.push_back(composite.kind == Date ? XmpDateItem(text) : std::move(text));
    }
    return FirstUnlessList(composite, std::move(items));
}

// An IPTC text cut at its dataset's bound stands for the XMP text it begins, as it was cut from it.
std::vector<std::string> RecoveredIptcItems(const CTavMetadata& metadata, const TavMwgComposite& composite)
{
    std::vector<std::string> items = IptcItems(metadata, composite);
    const std::vector<std::string> xmp = XmpItems(metadata, composite);
    const CTagsRegNodeTag* tag = TagOf(composite.iptcPath);
    // A limit of 0 turns the recovery off: for dates, and where the registry does not know the
    // tag.
    const size_t limit = tag && composite.kind != Date ? static_cast<size_t>(tag->GetMaxCount()) : 0;
    // Items are matched by position, so a list entry is only recovered where XMP holds its full
    // text at the same index.
    for (size_t i = 0; i < items.size() && i < xmp.size(); ++i) {
        const std::string& cut = items[i];
        // With a limit of 32 bytes, a cut text has 29 to 32 bytes, as a character of up to four
        // bytes may not have fitted. A shorter one is taken as complete. XMP replaces it only when
        // its own text exceeds 32 bytes and begins with the cut one.
        if (limit > 0 && cut.size() <= limit && cut.size() + kLongestCharacter > limit && xmp[i].size() > limit &&
            xmp[i].starts_with(cut))
            items[i] = xmp[i];
    }
    return items;
}

// Returns false so that a check can give its reason and its result in one expression; callers that
// want no reason pass null.
bool Fail(std::string* error, std::string why)
{
    if (error)
        *error = std::move(why);
    return false;
}

// Expects at least one item for a language alternative, as it looks at the front one;
// CheckCompositeItems returns before this for an empty list.
bool CheckLanguages(const TavMwgComposite& composite, const std::vector<std::string>& items, std::string* error)
{
    if (!HasLanguages(composite))
        return items.size() <= 1 || Fail(error, FormatText(Translate("%s takes one text"), composite.name));
    if (IsLanguageItem(items.front()))
        return Fail(error, Translate("the default language's text comes first, then \"lang=TAG text\" items"));
    if (const std::string problem = LanguageProblem(items); !problem.empty())
        return Fail(error, problem);
    // The views point into items, which outlives the set. A second plain text is refused here as
    // well: both "Hello" and "Salut" count as "x-default".
    std::set<std::string_view> languages;
    for (const std::string& item : items) {
        if (!languages.insert(LanguageOf(item)).second)
            return Fail(error, FormatText(Translate("the language %.*s is given twice"), int(LanguageOf(item).size()),
                                          LanguageOf(item).data()));
    }
    return true;
}

} // namespace

std::vector<std::string> ReadComposite(const CTavMetadata& metadata, const TavMwgComposite& composite)
{
    // A valued EXIF form wins outright, whatever the other forms and the digest say.
    if (std::vector<std::string> exif = ExifItems(metadata, composite); !exif.empty())
        return exif;
    std::vector<std::string> xmp = XmpItems(metadata, composite);
    if (!composite.iptcPath)
        return xmp;
    // With a stale digest the IPTC reading is final, even when it is empty: XMP only helps to
    // complete cut texts.
    if (metadata.GetIptcDigest() == TavIptcDigest::Stale)
        return RecoveredIptcItems(metadata, composite);
    // Otherwise IPTC is a fallback for an absent XMP value.
    return xmp.empty() ? IptcItems(metadata, composite) : xmp;
}

// Follows the precedence in ReadComposite and has to change with it. It is true even where that
// function then falls back to an IPTC value, since a readable XMP form would have come first.
bool ReadsUnreadableXmp(const CTavMetadata& metadata, const TavMwgComposite& composite)
{
    return !metadata.GetXmpProblem().empty() && ExifItems(metadata, composite).empty() &&
           (!composite.iptcPath || metadata.GetIptcDigest() != TavIptcDigest::Stale);
}

bool CheckCompositeItems(const TavMwgComposite& composite, const std::vector<std::string>& items, std::string* error)
{
    // An empty list is a request to remove the item and fits every kind.
    if (composite.kind == List || items.empty())
        return true;
    // Handled before the general limit of one item, because a language alternative may bring
    // several.
    if (composite.kind == Text)
        return CheckLanguages(composite, items, error);
    if (items.size() > 1)
        return Fail(error, FormatText(Translate("%s takes one text"), composite.name));
    if (composite.kind == Rating && !CanonicalRating(items.front()))
        return Fail(error, Translate("a rating is a number from 0 to 5, or -1 for rejected"));
    if (composite.kind == Date && !ParseCompositeDate(items.front()))
        return Fail(error, Translate("a date is written YYYY:MM:DD, or YYYY:MM:DD HH:MM:SS with an optional fraction of "
                                     "a second (.25) and time zone (+02:00), and must exist"));
    return true;
}

namespace {

// Sets the entries of a tag to the texts in order, reusing the entries it has and marking the rest
// for removal, in one pass over the container: a list of many keywords stays linear.
void SetOccurrences(CTavMetadata& metadata, uint32_t id, const std::vector<std::string>& texts)
{
    // With three entries and two texts, the first two entries are overwritten and the third is
    // emptied. With more texts than entries, p runs out and the remaining texts are added as new
    // entries.
    MetadataPosition p = id ? metadata.FindEntry(id) : MetadataPosition();
    for (const std::string& text : texts) {
        CTavVarPtr value = metadata.ParseValue(id, p ? metadata.GetEntry(p).value.Get() : nullptr, text);
        // A text that does not parse is skipped without moving p, so the next text takes this
        // entry; if none follows, the entry is emptied below.
        if (!value)
            continue;
        if (!p) {
            metadata.AddEntry(id, value);
            continue;
        }
        MetadataEntry& entry = metadata.GetEntry(p);
        entry.value = std::move(value);
        entry.status = EntryChanged;
        p = metadata.FindEntry(id, p);
    }
    for (; p; p = metadata.FindEntry(id, p)) {
        MetadataEntry& entry = metadata.GetEntry(p);
        // The entry is emptied rather than erased, which keeps positions held by a caller usable;
        // SetValueItself relies on that.
        entry.value.Reset();
        entry.status = EntryChanged;
    }
}

void Remove(CTavMetadata& metadata, const char* path) { SetOccurrences(metadata, IdOf(path), {}); }

// Stores the value itself rather than a copy: an IPTC time's copies lose its zone.
void SetValueItself(CTavMetadata& metadata, uint32_t id, const CTavVarPtr& value)
{
    const MetadataPosition first = metadata.FindEntry(id);
    if (!first) {
        metadata.AddEntry(id, value);
        return;
    }
    // Empties all entries of the tag, so repeated ones do not survive. It also leaves the first
    // marked EntryChanged, so only its value remains to be set.
    SetOccurrences(metadata, id, {});
    MetadataEntry& entry = metadata.GetEntry(first);
    entry.value = value;
}

void WriteExifDate(CTavMetadata& metadata, const TavMwgComposite& composite, const std::optional<TavCompositeDate>& date)
{
    // EXIF holds no date without a time.
    if (!date || date->time.empty()) {
        for (const char* path : {composite.exifPath, composite.exifSubSecPath, composite.exifOffsetPath})
            Remove(metadata, path);
        return;
    }
    // A part the new date lacks is removed, since ExifItems would otherwise join the old fraction
    // or offset to the new date.
    const auto setOrRemove = [&](const char* path, const std::string& text) {
        SetOccurrences(metadata, IdOf(path), text.empty() ? std::vector<std::string>() : std::vector<std::string>{text});
    };
    setOrRemove(composite.exifPath, date->date + " " + date->time);
    setOrRemove(composite.exifSubSecPath, date->fraction);
    setOrRemove(composite.exifOffsetPath, NumericZone(*date));
}

void WriteExif(CTavMetadata& metadata, const TavMwgComposite& composite, const std::vector<std::string>& items)
{
    if (!composite.exifPath)
        return;
    if (composite.kind == Date) {
        WriteExifDate(metadata, composite, items.empty() ? std::nullopt : ParseCompositeDate(items.front()));
        return;
    }
    const uint32_t id = IdOf(composite.exifPath);
    // No items removes the tag. A list becomes one joined text, while the other kinds store their
    // single item.
    if (items.empty())
        SetOccurrences(metadata, id, {});
    else
        SetOccurrences(metadata, id, {composite.kind == List ? JoinListItems(items) : items.front()});
}

// "±HHMM" of the stored IPTC time, or an empty text.
std::string StoredIptcZone(const CTavMetadata& metadata, const char* timePath)
{
    const std::string raw = RawAt(metadata, timePath);
    // The zone follows the six digits of HHMMSS: "102030+0200" gives "+0200". A value of another
    // length has no zone to offer.
    return raw.size() == CTavVarIptcTime::kRawLength ? raw.substr(6) : std::string();
}

void WriteIptcDate(CTavMetadata& metadata, const TavMwgComposite& composite, const std::optional<TavCompositeDate>& date)
{
    const uint32_t timeId = IdOf(composite.iptcTimePath);
    SetOccurrences(metadata, IdOf(composite.iptcPath), date ? std::vector<std::string>{date->date} : std::vector<std::string>());
    std::string zone = date ? NumericZone(*date) : std::string();
    // Drops the colon, so "+02:00" becomes "+0200". A date without a numeric zone borrows the
    // stored one, which has to be read before the time entry is replaced below.
    zone = zone.empty() ? StoredIptcZone(metadata, composite.iptcTimePath) : zone.substr(0, 3) + zone.substr(4);
    // An old time is removed rather than left beside a new date it does not belong to.
    if (!date || date->time.empty() || zone.empty()) {
        SetOccurrences(metadata, timeId, {});
        return;
    }
    // "10:20:30" with zone "+0200" becomes "102030+0200".
    const std::string raw = date->time.substr(0, 2) + date->time.substr(3, 2) + date->time.substr(6, 2) + zone;
    const auto time = MakeTav<CTavVarIptcTime>();
    // If the value refuses the bytes, the time is removed and the date alone stays.
    if (time->SetData(raw.data(), static_cast<int32_t>(raw.size()), 1, TavLittleEndian))
        SetValueItself(metadata, timeId, time);
    else
        SetOccurrences(metadata, timeId, {});
}

void WriteIptc(CTavMetadata& metadata, const TavMwgComposite& composite, const std::vector<std::string>& items,
               std::vector<std::string>* warnings)
{
    // The count covers the whole IPTC family: any IPTC entry is enough for this dataset to be
    // added as well.
    if (!composite.iptcPath || metadata.GetEntryCount(TagFamilyIptc) == 0)
        return;
    if (composite.kind == Date) {
        WriteIptcDate(metadata, composite, items.empty() ? std::nullopt : ParseCompositeDate(items.front()));
        return;
    }
    const CTagsRegNodeTag* tag = TagOf(composite.iptcPath);
    // The bound counts bytes, not characters, and applies to each item by itself. A limit of 0
    // means that no cut is made.
    const size_t limit = tag ? static_cast<size_t>(tag->GetMaxCount()) : 0;
    std::vector<std::string> texts = FirstUnlessList(composite, items);
    size_t cut = 0;
    for (std::string& text : texts) {
        if (limit > 0 && text.size() > limit) {
            // The cut leaves the text at most three bytes short of the limit, which is the range
            // RecoveredIptcItems recognises when it restores the whole text from XMP.
            text = CutAtCharacter(text, limit);
            ++cut;
        }
    }
    SetOccurrences(metadata, IdOf(composite.iptcPath), texts);
    if (cut > 0 && warnings)
        warnings->push_back(FormatText(Translate("%s: the IPTC dataset holds at most %zu bytes, so the IPTC copy of "
                                                 "%zu item(s) was cut there; EXIF and XMP keep the whole text"),
                                       composite.name, limit, cut));
}

// Needs items that passed CheckCompositeItems and are not empty: the parsed date and rating are
// dereferenced without a test.
CTavVarPtr XmpValue(const CTagsRegNodeTag& tag, const TavMwgComposite& composite, const std::vector<std::string>& items)
{
    std::vector<std::string> texts = items;
    if (composite.kind == Date)
        texts = {XmpDateText(*ParseCompositeDate(items.front()))};
    else if (composite.kind == Rating)
        texts = {*CanonicalRating(items.front())};
    // An array takes all items, translations included; a plain text property takes the first.
    if (tag.GetType() == TavTypeXmpArray) {
        const auto array = MakeTav<CTavVarXmpArray>();
        array->SetItems(std::move(texts));
        return array;
    }
    const auto text = MakeTav<CTavVarXmpText>();
    text->SetText(texts.front(), 0);
    return text;
}

void WriteXmp(CTavMetadata& metadata, const TavMwgComposite& composite, const std::vector<std::string>& items)
{
    const CTagsRegNodeTag* tag = TagOf(composite.xmpPath);
    if (!tag)
        return;
    const uint32_t id = IdOf(composite.xmpPath);
    const uint32_t copyId = IdOf(composite.xmpCopyPath);
    // A null value stands for removal in the loop below.
    const CTavVarPtr value = items.empty() ? CTavVarPtr() : XmpValue(*tag, composite, items);
    for (const uint32_t form : {id, copyId}) {
        // The copy is kept in step where the photo has one, never added.
        const bool held = form && metadata.FindEntry(form);
        // The main form is set when there is a value to store or an old one to remove, so removing
        // an absent item adds nothing. Each form gets its own clone, so the two do not share one
        // value object.
        if (form == id ? value || held : held)
            metadata.SetValue(form, value ? value->Clone() : CTavVarPtr());
    }
}

// Whether the edit changed an entry of the tag.
bool Edited(const CTavMetadata& metadata, const char* path)
{
    const uint32_t id = IdOf(path);
    for (MetadataPosition p = id ? metadata.FindEntry(id) : MetadataPosition(); p; p = metadata.FindEntry(id, p)) {
        // A removal counts as an edit too, since it leaves the entry in place with a changed
        // status.
        if (metadata.GetEntry(p).status != EntryAsRead)
            return true;
    }
    return false;
}

} // namespace

bool WriteComposite(CTavMetadata& metadata, const TavMwgComposite& composite, const std::vector<std::string>& items,
                    std::string* error, std::vector<std::string>* warnings)
{
    // Without a registry all paths resolve to 0, and the writers would do nothing while the call
    // reported success.
    if (!GetTagRegistry())
        return Fail(error, "no tag registry");
    if (!CheckCompositeItems(composite, items, error))
        return false;
    // The EXIF and IPTC forms hold the default language only.
    const std::vector<std::string> plain = HasLanguages(composite) ? FirstUnlessList(composite, items) : items;
    WriteExif(metadata, composite, plain);
    WriteIptc(metadata, composite, plain, warnings);
    // XMP gets the full list, with its translations, where the other two got the default text
    // alone.
    WriteXmp(metadata, composite, items);
    return true;
}

void FollowExifEdits(CTavMetadata& metadata, const CTavMetadata& edited)
{
    for (const TavMwgComposite& composite : MwgComposites()) {
        const uint32_t id = IdOf(composite.exifPath);
        // The edit only tells which tags changed; the value itself is taken from the merged
        // container.
        const MetadataPosition position = id ? edited.FindEntry(id) : MetadataPosition();
        // Dates are left alone: an edit may shift them, which only the merged value shows.
        if (!position || edited.GetEntry(position).status == EntryAsRead || composite.kind == Date)
            continue;
        const CTavVarPtr value = metadata.GetValue(id);
        const std::string text = value ? TextOf(*value) : std::string();
        // An EXIF tag the edit removed gives no items, so its IPTC and XMP forms go as well. A
        // changed text is passed as a single item, so translations in XMP are dropped. If the text
        // does not fit the kind, WriteComposite changes nothing and the loop goes on.
        WriteComposite(metadata, composite,
                       composite.kind == List ? SplitListItems(text) : OneOrNone(text));
    }
}

void ReconcileStaleIptc(CTavMetadata& metadata)
{
    for (const TavMwgComposite& composite : MwgComposites()) {
        // An XMP form the edit set is what the user wants readers to see.
        if (!composite.iptcPath || Edited(metadata, composite.xmpPath))
            continue;
        // Where IPTC holds nothing the XMP value stays, to be read from then on: it is the file's own.
        const std::vector<std::string> iptc = RecoveredIptcItems(metadata, composite);
        const std::vector<std::string> xmp = XmpItems(metadata, composite);
        // An empty XMP form needs no update, as ReadComposite falls back to IPTC then. Equal
        // readings are left alone, which keeps the XMP translations; differing ones are replaced
        // by the IPTC items alone. The check comes last because XmpValue relies on items that fit.
        if (!iptc.empty() && !xmp.empty() && xmp != iptc && CheckCompositeItems(composite, iptc))
            WriteXmp(metadata, composite, iptc);
    }
}

// Gives the default text alone for a language alternative; for a list, CompositeItems splits the
// result again.
std::string CompositeText(const TavMwgComposite& composite, const std::vector<std::string>& items)
{
    if (composite.kind == List)
        return JoinListItems(items);
    return items.empty() ? std::string() : items.front();
}

std::vector<std::string> CompositeItems(const TavMwgComposite& composite, std::string_view text)
{
    if (composite.kind == List)
        return SplitListItems(text);
    if (text.empty())
        return {};
    if (!HasLanguages(composite))
        return {std::string(text)};
    std::vector<std::string> items;
    // "Hello; lang=fr Bonjour" gives "Hello" and "lang=fr Bonjour". A "; " that no "lang=" follows
    // stays part of its text.
    for (size_t start = 0;;) {
        const size_t end = text.find(kLanguageSeparator, start);
        items.emplace_back(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos)
            return items;
        // Moves past the "; " only: a separator found at 5 sets start to 5 + 7 - 5 = 7, where
        // "lang=" begins.
        start = end + kLanguageSeparator.size() - kLanguagePrefix.size();
    }
}

std::string TagTextProblem(const CTagsRegNodeTag& tag, std::string_view text)
{
    // The text is split as a list first, so a malformed language tag is found in any of its items,
    // not only at the start.
    if (tag.GetType() == TavTypeXmpArray)
        return LanguageProblem(SplitListItems(text));
    // Only IPTC text tags with a positive bound are measured. A text of exactly the bound fits,
    // and the test for a positive bound comes before the cast, which would turn a negative one
    // into a huge size.
    if (GetFamilyNumber(CTagsRegistryServer::GetNodeTagId(&tag)) != TagFamilyIptc || tag.GetType() != TavTypeAscii ||
        tag.GetMaxCount() <= 0 || text.size() <= static_cast<size_t>(tag.GetMaxCount()))
        return {};
    return FormatText(Translate("%zu bytes, but this dataset holds at most %d"), text.size(), tag.GetMaxCount());
}

// Reports the first malformed tag and passes over items without a prefix. As the tag ends at the
// first space, "lang=fr" alone is a valid tag with no text.
std::string LanguageProblem(const std::vector<std::string>& items)
{
    for (const std::string& item : items) {
        const std::string_view language = LanguageOf(item);
        if (IsLanguageItem(item) && !IsLanguageTag(language))
            return FormatText(Translate("\"%.*s\" is not a language tag of BCP 47's form (\"fr\", \"de-CH\")"),
                              int(language.size()), language.data());
    }
    return {};
}

} // namespace TAVLib
