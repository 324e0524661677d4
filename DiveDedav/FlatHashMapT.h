// A hash map kept in one array, for the graph's indexes that grow with every item and edge.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace Ulvo
{
// Open addressing with linear probing: an entry costs no allocation of its own, and a lookup
// usually touches one cache line, where a node-based map allocates per entry and follows a
// pointer per step. K() marks an empty slot and is never a key; H turns a key into a number.
// Keys whose numbers lie close together (the addresses of items made one after another) get
// slots close together, so that walking such items in order walks the table in order, as the
// items themselves lie in memory; the higher bits are folded in, so that keys far apart spread
// over the whole table. Erasing shifts the rest of the probe run back, so the table keeps no
// tombstones. Inserting or erasing moves entries: a pointer that Find or Insert returned holds
// only until the next change.
template <typename K, typename V, typename H>
class FlatHashMapT
{
public:
    std::size_t Size() const { return m_uiSize; }

    V* Find(const K& key) { return const_cast<V*>(static_cast<const FlatHashMapT&>(*this).Find(key)); }
    const V* Find(const K& key) const
    {
        if (m_uiSize == 0 || key == K())
            return nullptr;
        for (std::size_t i = Home(key);; i = Next(i))
        {
            const Slot& slot = m_Slots[i];
            if (slot.first == key)
                return &slot.second;
            if (slot.first == K())
                return nullptr;
        }
    }

    // The key's value, made V() when the key is new. K() is no key.
    V& Insert(const K& key)
    {
        if (5 * (m_uiSize + 1) > 4 * m_Slots.size())
            Grow();
        std::size_t i = Home(key);
        for (; !(m_Slots[i].first == K()); i = Next(i))
            if (m_Slots[i].first == key)
                return m_Slots[i].second;
        m_Slots[i].first = key;
        ++m_uiSize;
        return m_Slots[i].second;
    }

    bool Erase(const K& key)
    {
        if (m_uiSize == 0 || key == K())
            return false;
        std::size_t hole = Home(key);
        while (!(m_Slots[hole].first == key))
        {
            if (m_Slots[hole].first == K())
                return false;
            hole = Next(hole);
        }
        // Each later entry of the run whose home does not lie between the hole and itself moves
        // into the hole, so that every entry stays reachable from its home.
        for (std::size_t i = Next(hole); !(m_Slots[i].first == K()); i = Next(i))
        {
            const std::size_t home = Home(m_Slots[i].first);
            const bool homeAfterHole = hole <= i ? (hole < home && home <= i) : (hole < home || home <= i);
            if (!homeAfterHole)
            {
                m_Slots[hole] = std::move(m_Slots[i]);
                hole = i;
            }
        }
        m_Slots[hole] = Slot();
        --m_uiSize;
        return true;
    }

    void Clear()
    {
        m_Slots.clear();
        m_uiSize = 0;
    }

    // Calls f(key, value) for every entry, in no particular order.
    template <typename F>
    void ForEach(F&& f) const
    {
        for (const Slot& slot : m_Slots)
            if (!(slot.first == K()))
                f(slot.first, slot.second);
    }

private:
    using Slot = std::pair<K, V>;

    std::size_t Home(const K& key) const
    {
        const std::uint64_t number = H()(key);
        const std::uint64_t folded = number ^ (number >> m_uiBits) ^ (number >> (2 * m_uiBits));
        return static_cast<std::size_t>(folded) & (m_Slots.size() - 1);
    }
    std::size_t Next(std::size_t i) const { return (i + 1) & (m_Slots.size() - 1); }

    // Doubles the table (at least 16 slots). Up to four fifths of it are in use: a fuller table costs
    // longer probe runs, an emptier one more memory and more cache misses.
    void Grow()
    {
        std::vector<Slot> old(m_Slots.empty() ? 16 : 2 * m_Slots.size());
        old.swap(m_Slots);
        m_uiBits = 0;
        for (std::size_t size = m_Slots.size(); size > 1; size /= 2)
            ++m_uiBits;
        for (Slot& slot : old)
            if (!(slot.first == K()))
            {
                std::size_t i = Home(slot.first);
                while (!(m_Slots[i].first == K()))
                    i = Next(i);
                m_Slots[i] = std::move(slot);
            }
    }

    std::vector<Slot> m_Slots;
    std::size_t m_uiSize = 0;
    unsigned int m_uiBits = 0;
};

// The number of an object's address for FlatHashMapT: heap objects lie at least 16 bytes apart.
struct AddressHash
{
    std::uint64_t operator()(const void* address) const { return reinterpret_cast<std::uintptr_t>(address) >> 4; }
};
} // namespace Ulvo
