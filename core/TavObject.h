// Reference-counted objects, class records and result codes shared by the whole library.
#pragma once

#include <cstdint>
#include <utility>

namespace TAVLib {

// COM-style result codes: 0 success, negative failure.
using TavResult = int32_t;

inline constexpr TavResult S_OK = 0;
inline constexpr TavResult TAV_E_IO_OUTOFRANGE = static_cast<TavResult>(0x80040210);
inline constexpr TavResult TAV_E_IMAGE_NOTOPEN = static_cast<TavResult>(0x80040250);
inline constexpr TavResult TAV_E_IO_ALREADYOPEN = static_cast<TavResult>(0x80040251);
inline constexpr TavResult TAV_E_IO_NOBUFFER = static_cast<TavResult>(0x80040252);
inline constexpr TavResult TAV_E_IO_EMPTYFILE = static_cast<TavResult>(0x80040253);
inline constexpr TavResult TAV_E_IMAGE_WRITENOTSUPPORTED = static_cast<TavResult>(0x80040261);
inline constexpr TavResult TAV_E_IMAGE_UNKNOWNTYPE = static_cast<TavResult>(0x80040262);
inline constexpr TavResult TAV_E_METADATA_READ = static_cast<TavResult>(0x80040271);
inline constexpr TavResult TAV_E_METADATA_WRITE = static_cast<TavResult>(0x80040272);
inline constexpr TavResult TAV_E_METADATA_TOOLARGE = static_cast<TavResult>(0x80040273);
inline constexpr TavResult TAV_E_METADATA_VERIFY = static_cast<TavResult>(0x80040274);
inline constexpr TavResult TAV_E_METADATA_LOSS = static_cast<TavResult>(0x80040275);
inline constexpr TavResult TAV_E_METADATA_REMAINS = static_cast<TavResult>(0x80040276);
inline constexpr TavResult TAV_E_METADATA_NOTHELD = static_cast<TavResult>(0x80040277);
inline constexpr TavResult TAV_E_XMP_UNREADABLE = static_cast<TavResult>(0x80040278);
inline constexpr TavResult TAV_E_FILE_CHANGED = static_cast<TavResult>(0x80040280);
inline constexpr TavResult TAV_E_EXCHANGE_TOOLARGE = static_cast<TavResult>(0x80040290);
inline constexpr TavResult TAV_E_THUMB_DATA = static_cast<TavResult>(0x80040300);
inline constexpr TavResult TAV_E_THUMB_DECODE = static_cast<TavResult>(0x80040301);
inline constexpr TavResult E_OUTOFMEMORY = static_cast<TavResult>(0x8007000E);
inline constexpr TavResult E_INVALIDARG = static_cast<TavResult>(0x80070057);

// An errno value packed as a failure code (facility 7); 0 stays success.
constexpr TavResult ResultFromErrno(int error)
{
    return error == 0 ? S_OK : static_cast<TavResult>(0x80070000u | (static_cast<uint32_t>(error) & 0xFFFFu));
}

constexpr bool Succeeded(TavResult result) { return result >= 0; }
constexpr bool Failed(TavResult result) { return result < 0; }

// The symbolic name of a library code ("TAV_E_IO_OUTOFRANGE"), or nullptr for other codes.
const char* GetResultName(TavResult result);
// A sentence for users: the library's own wording or the system's text for a packed errno.
const char* GetResultMessage(TavResult result);

// One record per class; class tests compare record addresses.
struct CTavClassInfo {
    const char* name;
    const CTavClassInfo* base;
};

// Declares a class's record and the override that returns it.
#define TAV_DECLARE_CLASS(ClassName, BaseName)                                                  \
public:                                                                                         \
    static constexpr CTavClassInfo ClassInfo{"TAVLib::" #ClassName, &BaseName::ClassInfo};     \
    const CTavClassInfo* GetClassInfo() const override { return &ClassInfo; }

class CTavRefCounted {
public:
    static constexpr CTavClassInfo ClassInfo{"TAVLib::CTavRefCounted", nullptr};

    CTavRefCounted() = default;
    // A copy is a new object: it starts unshared.
    CTavRefCounted(const CTavRefCounted&) : m_refCount(0) {}
    CTavRefCounted& operator=(const CTavRefCounted&) { return *this; }

    virtual const CTavClassInfo* GetClassInfo() const { return &ClassInfo; }
    virtual ~CTavRefCounted() = default;

    void AddRef() { ++m_refCount; }
    void Release()
    {
        if (--m_refCount == 0)
            delete this;
    }
    int32_t GetRefCount() const { return m_refCount; }

private:
    int32_t m_refCount = 0;
};

bool IsClass(const CTavRefCounted* object, const CTavClassInfo& record);
bool IsKindOf(const CTavRefCounted* object, const CTavClassInfo& record);

// Counted handle; an empty handle holds no object.
template <class T>
class CTavPtr {
public:
    CTavPtr() = default;
    CTavPtr(std::nullptr_t) {}
    CTavPtr(T* object) : m_object(object) { Acquire(); }
    CTavPtr(const CTavPtr& other) : m_object(other.m_object) { Acquire(); }
    CTavPtr(CTavPtr&& other) noexcept : m_object(std::exchange(other.m_object, nullptr)) {}
    template <class U>
    CTavPtr(const CTavPtr<U>& other) : m_object(other.Get())
    {
        Acquire();
    }
    ~CTavPtr() { Reset(); }

    CTavPtr& operator=(const CTavPtr& other) { return Assign(other.m_object); }
    CTavPtr& operator=(CTavPtr&& other) noexcept
    {
        if (this != &other) {
            Reset();
            m_object = std::exchange(other.m_object, nullptr);
        }
        return *this;
    }
    CTavPtr& operator=(T* object) { return Assign(object); }

    void Reset()
    {
        if (m_object)
            std::exchange(m_object, nullptr)->Release();
    }

    T* Get() const { return m_object; }
    T* operator->() const { return m_object; }
    T& operator*() const { return *m_object; }
    explicit operator bool() const { return m_object != nullptr; }

private:
    void Acquire()
    {
        if (m_object)
            m_object->AddRef();
    }
    CTavPtr& Assign(T* object)
    {
        // Take the new reference first so that self-assignment keeps the object alive.
        if (object)
            object->AddRef();
        T* old = std::exchange(m_object, object);
        if (old)
            old->Release();
        return *this;
    }

    T* m_object = nullptr;
};

// Makes a new object already held by a handle.
template <class T, class... Args>
CTavPtr<T> MakeTav(Args&&... args)
{
    return CTavPtr<T>(new T(std::forward<Args>(args)...));
}

// The object as T when it is of class T or derived from it, else nullptr.
template <class T>
T* TavCast(CTavRefCounted* object)
{
    return IsKindOf(object, T::ClassInfo) ? static_cast<T*>(object) : nullptr;
}
template <class T>
const T* TavCast(const CTavRefCounted* object)
{
    return IsKindOf(object, T::ClassInfo) ? static_cast<const T*>(object) : nullptr;
}

} // namespace TAVLib
