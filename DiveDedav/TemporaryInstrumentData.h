// Values that a parameter pane owns for the widgets pointing at them.
#pragma once

namespace Ulvo
{
class TemporaryInstrumentData
{
public:
    virtual ~TemporaryInstrumentData() {}
};

// One value of T that lives as long as the instrumenter it was appended to.
template <typename T>
class TemporaryInstrumentDataT : public TemporaryInstrumentData
{
public:
    TemporaryInstrumentDataT() : m_Value() {}
    explicit TemporaryInstrumentDataT(const T& value) : m_Value(value) {}

    T m_Value;
};
} // namespace Ulvo
