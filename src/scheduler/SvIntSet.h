#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// A set of non-negative ints in one flat table (open addressing, linear
// probing): a lookup touches one or two adjacent slots instead of a chain of
// nodes, which matters when every step looks up many keys.
class SvIntSet
{
public:
    bool contains(int32_t key) const
    {
        if (m_size == 0)
            return false;
        for (size_t i = slotOf(key);; i = (i + 1) & m_mask) {
            if (m_slots[i] == key)
                return true;
            if (m_slots[i] == empty)
                return false;
        }
    }

    void insert(int32_t key)
    {
        if ((m_size + 1) * 4 > m_slots.size() * 3)
            grow();
        size_t i = slotOf(key);
        for (; m_slots[i] != empty; i = (i + 1) & m_mask) {
            if (m_slots[i] == key)
                return;
        }
        m_slots[i] = key;
        ++m_size;
    }

    void erase(int32_t key)
    {
        if (m_size == 0)
            return;
        size_t i = slotOf(key);
        for (; m_slots[i] != key; i = (i + 1) & m_mask) {
            if (m_slots[i] == empty)
                return;
        }
        // Shift later keys of the run back, so that no lookup stops early.
        for (size_t j = (i + 1) & m_mask; m_slots[j] != empty; j = (j + 1) & m_mask) {
            const size_t home = slotOf(m_slots[j]);
            // The key at j may fill the hole at i unless its home lies
            // cyclically within (i, j].
            const bool stays = i <= j ? (i < home && home <= j) : (i < home || home <= j);
            if (!stays) {
                m_slots[i] = m_slots[j];
                i = j;
            }
        }
        m_slots[i] = empty;
        --m_size;
    }

    void clear()
    {
        m_slots.clear();
        m_mask = 0;
        m_shift = 32;
        m_size = 0;
    }

    size_t size() const { return m_size; }

    template<typename F>
    void forEach(F &&f) const
    {
        for (int32_t key : m_slots) {
            if (key != empty)
                f(key);
        }
    }

    template<typename P>
    void eraseIf(P &&p)
    {
        std::vector<int32_t> kept;
        forEach([&](int32_t key) {
            if (!p(key))
                kept.push_back(key);
        });
        clear();
        for (int32_t key : kept)
            insert(key);
    }

private:
    static constexpr int32_t empty = -1;

    size_t slotOf(int32_t key) const
    {
        // The high bits of a Fibonacci product: neighbouring keys spread.
        return size_t((uint32_t(key) * 2654435761u) >> m_shift);
    }

    void grow()
    {
        std::vector<int32_t> old;
        old.swap(m_slots);
        m_slots.assign(old.empty() ? 16 : old.size() * 2, empty);
        m_mask = m_slots.size() - 1;
        m_shift = 32;
        for (size_t n = m_slots.size(); n > 1; n >>= 1)
            --m_shift;
        m_size = 0;
        for (int32_t key : old) {
            if (key != empty)
                insert(key);
        }
    }

    std::vector<int32_t> m_slots;
    size_t m_mask = 0;
    int m_shift = 32;
    size_t m_size = 0;
};
