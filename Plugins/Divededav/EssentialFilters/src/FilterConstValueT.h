// The text constant family: a text edited in the pane, offered on an output.
#pragma once

#include "DiveDedav/ConstValueFilterT.h"

#include <string>
#include <utility>

namespace EssentialFilters
{
// The row of a text type: empty at first, edited in a text field, stored as text (a wide text as
// UTF-8).
template <typename T>
struct TextConstantRow
{
    static T Initial() { return T(); }
    static void AddWidget(Ulvo::Instrumenter& pane, const std::string& label, T* value,
                          Ulvo::Instrumenter::Callback callback)
    {
        pane.AddString(label, value, std::move(callback));
    }
    static void Serialize(Ulvo::DiveDedav::Serialization::Serializer& serializer, const std::string& key, T& value)
    {
        serializer.Serialize(key, value);
    }
};

// "String.Const" (std::string), "WString.Const" and "UlvoString.Const" (std::wstring).
template <typename T>
class FilterConstValueT : public Ulvo::DiveDedav::ConstValueFilterT<T, TextConstantRow<T>>
{
public:
    using Ulvo::DiveDedav::ConstValueFilterT<T, TextConstantRow<T>>::ConstValueFilterT;
};
} // namespace EssentialFilters
