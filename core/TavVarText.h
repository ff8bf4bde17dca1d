// The value kinds for free text: the EXIF user comment and the XMP properties.
#pragma once

#include "core/TavVar.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace TAVLib {

// EXIF UserComment: raw form is an 8-byte character-code prefix then the text.
// Text is UTF-8; UTF-16 comments are converted when read in the given byte order. ASCII text is
// written under the ASCII code, other UTF-8 text as UTF-16 under the Unicode code.
class CTavVarExifComment final : public CTavVarCopyable<CTavVarExifComment> {
    TAV_DECLARE_CLASS(CTavVarExifComment, CTavVar)
public:
    static constexpr int32_t kPrefixSize = 8;

    CTavVarExifComment() : CTavVarCopyable(TavTypeUndefined) {}

    bool IsValid() const override { return true; }
    // The raw size: the prefix and the text as it is written (ASCII bytes, or two bytes a UTF-16 unit).
    int32_t GetCount() const override;
    int Compare(const CTavVar& other) const override;
    bool SetData(const void* data, int32_t dataSize, int32_t count, int byteOrder) override;
    bool GetData(void* buffer, int32_t bufferSize, int byteOrder) const override;
    bool GetText(std::string& out, int32_t maxItems) const override;
    bool SetText(std::string_view text, int32_t maxItems) override;

private:
    // The text's UTF-16 units when it is written under the Unicode code, else nothing.
    std::optional<std::u16string> UnicodeUnits() const;

    std::string m_text;
};

// A simple XMP property; never written back, so never valid.
class CTavVarXmpText final : public CTavVarCopyable<CTavVarXmpText> {
    TAV_DECLARE_CLASS(CTavVarXmpText, CTavVar)
public:
    CTavVarXmpText() : CTavVarCopyable(TavTypeXmpText) {}
    CTavVarXmpText(int32_t count, char fill);

    bool IsValid() const override { return false; }
    int32_t GetCount() const override { return static_cast<int32_t>(m_text.size()); }
    int Compare(const CTavVar& other) const override;
    bool GetAt(int32_t& out, int32_t index) const override;
    bool SetAt(int32_t value, int32_t index) override;
    bool SetData(const void* data, int32_t dataSize, int32_t count, int byteOrder) override;
    bool GetData(void* buffer, int32_t bufferSize, int byteOrder) const override;
    bool GetText(std::string& out, int32_t maxItems) const override;
    bool SetText(std::string_view text, int32_t maxItems) override;

private:
    std::string m_text;
};

// An XMP array property (bag, sequence or language alternative). Its text joins the items with
// "; " and is split there when set; a language alternative's other languages are items "lang=LL text".
// Written back through its items, never as raw bytes, so never valid.
class CTavVarXmpArray final : public CTavVarCopyable<CTavVarXmpArray> {
    TAV_DECLARE_CLASS(CTavVarXmpArray, CTavVar)
public:
    CTavVarXmpArray() : CTavVarCopyable(TavTypeXmpArray) {}

    bool IsValid() const override { return false; }
    int32_t GetCount() const override { return static_cast<int32_t>(m_items.size()); }
    int32_t GetSize() const override { return GetCount() * 8; }
    int Compare(const CTavVar& other) const override;
    // data: an array of count std::string items (the engine's per-item texts), put in front of existing items.
    bool SetData(const void* data, int32_t dataSize, int32_t count, int byteOrder) override;
    bool GetData(void* buffer, int32_t bufferSize, int byteOrder) const override;
    bool GetText(std::string& out, int32_t maxItems) const override;
    bool SetText(std::string_view text, int32_t maxItems) override;

    const std::vector<std::string>& GetItems() const { return m_items; }
    void SetItems(std::vector<std::string> items) { m_items = std::move(items); }

private:
    std::vector<std::string> m_items;
};

} // namespace TAVLib
