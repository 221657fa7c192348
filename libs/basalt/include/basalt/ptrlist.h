#pragma once
// Growable arrays of untyped pointers (PtrList) and the typed list over them
// (DynList<T>). A list never owns its elements implicitly: destroying or
// clearing frees only the pointer array; elements die only through the
// delete operations, which call the virtual DeleteItem.

#include <cstdint>
#include <type_traits>

#include "basalt/memory.h"

namespace basalt {

class PtrList {
public:
    PtrList() = default;
    virtual ~PtrList();
    PtrList(const PtrList&) = delete;
    PtrList& operator=(const PtrList&) = delete;
    PtrList(PtrList&& other) noexcept;
    PtrList& operator=(PtrList&& other) noexcept;

    void Reserve(uint64_t n);  // blocks of 256 pointers; never shrinks
    uint64_t Add(void* p);     // returns the new count
    uint64_t Append(void* p) { return Add(p); }
    void Insert(uint64_t index, void* p);
    void AddAll(const PtrList& other);
    int64_t Find(const void* p, uint64_t start = 0) const;  // -1 when absent
    void Move(uint64_t from, uint64_t to);

    void RemoveAt(uint64_t index);
    void Remove(const void* p);
    void RemoveAllOf(const void* p);
    void RemoveLast(uint64_t n);
    void Clear();

    void DeleteAt(uint64_t index);
    void DeleteLast(uint64_t n);
    void Delete(void* p);  // deletes p even when it is not in the list
    void DeleteAllOf(void* p);
    void DeleteAll();  // each distinct element exactly once
    virtual void DeleteItem(void* p);

    uint64_t Count() const { return m_count; }
    uint64_t Capacity() const { return m_capacity; }
    bool IsEmpty() const { return m_count == 0; }
    void** Items() const { return m_items; }
    void* Get(uint64_t index) const { return m_items[index]; }
    void Set(uint64_t index, void* p) { m_items[index] = p; }
    void* operator[](uint64_t index) const { return m_items[index]; }

protected:
    uint64_t m_count = 0;
    void** m_items = nullptr;
    uint64_t m_capacity = 0;
};

// Typed view of a PtrList whose DeleteItem deletes the element as a T. The
// elements of DynList<void*> are raw blocks from MemAlloc and are released
// with MemFree.
template <class T>
class DynList : public PtrList {
public:
    using Element = std::conditional_t<std::is_same_v<T, void*>, void, T>;

    DynList() = default;
    ~DynList() override = default;
    DynList(DynList&&) noexcept = default;
    DynList& operator=(DynList&&) noexcept = default;

    uint64_t Add(Element* p) { return PtrList::Add(p); }
    uint64_t Append(Element* p) { return PtrList::Add(p); }
    void Insert(uint64_t index, Element* p) { PtrList::Insert(index, p); }
    void AddAll(const DynList& other) { PtrList::AddAll(other); }
    int64_t Find(const Element* p, uint64_t start = 0) const { return PtrList::Find(p, start); }
    void Remove(const Element* p) { PtrList::Remove(p); }
    void RemoveAllOf(const Element* p) { PtrList::RemoveAllOf(p); }
    void Delete(Element* p) { PtrList::Delete(p); }
    void DeleteAllOf(Element* p) { PtrList::DeleteAllOf(p); }

    Element* Get(uint64_t index) const { return static_cast<Element*>(m_items[index]); }
    void Set(uint64_t index, Element* p) { m_items[index] = p; }
    Element* operator[](uint64_t index) const { return Get(index); }

    void DeleteItem(void* p) override {
        if (!p)
            return;
        if constexpr (std::is_same_v<T, void*>)
            MemFree(p);
        else
            delete static_cast<T*>(p);
    }
};

}  // namespace basalt
