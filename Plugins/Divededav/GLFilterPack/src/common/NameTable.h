// Reading the option tables of the parameter panes: each entry a value and the name shown for it.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace DivededavGLFilterPack
{
// The names of a table of {m_Value, m_sName} entries, in table order, as an option list shows them.
template <typename Entry, std::size_t N>
std::vector<std::string> NameTableNames(const Entry (&table)[N])
{
    std::vector<std::string> names;
    names.reserve(N);
    for (const Entry& entry : table)
        names.push_back(entry.m_sName);
    return names;
}

// The option index of the first entry holding the value; -1 (no selection) when none does, so
// that a value read from a file outside the table selects nothing.
template <typename Entry, std::size_t N, typename V>
int NameTableIndex(const Entry (&table)[N], const V& value)
{
    for (std::size_t i = 0; i < N; ++i)
        if (table[i].m_Value == value)
            return static_cast<int>(i);
    return -1;
}

// The value when the table holds it, else the fallback: a value read from a file outside the
// table stays stored as read, selects nothing, and the filter's default applies.
template <typename Entry, std::size_t N, typename V>
V NameTableValueOr(const Entry (&table)[N], const V& value, const V& fallback)
{
    return NameTableIndex(table, value) < 0 ? fallback : value;
}
} // namespace DivededavGLFilterPack
