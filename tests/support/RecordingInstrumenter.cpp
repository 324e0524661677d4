// The recording parameter pane's operations, compiled once for every test program that uses it.
#include "support/RecordingInstrumenter.h"

namespace UlvoTest
{
// Stands in for a parameter pane by keeping widgets as plain rows that tests can inspect and
// operate. Every add operation ends in Append, either directly or through AddBound, AddRanged or
// AddChoice, which fill in the fields their kind of widget needs. The row's address becomes the
// handle, so rows must never move or be erased; removal only sets a flag. Tests find a row by its
// label and run its stored callback, while the pane's own operations find it by handle. Misuse
// shows up as std::logic_error.
std::vector<std::string> RecordingInstrumenter::Labels() const
{
    std::vector<std::string> labels;
    // Only removal takes a label out of the list; hiding does not. With rows A, B (removed) and C
    // (hidden) the result is A, C.
    for (const InstrumentRow& row : m_Rows)
        if (!row.m_bRemoved)
            labels.push_back(row.m_sLabel);
    return labels;
}

// Shared by the operations that edit a member. T is deduced from the pointer, so each overload
// records its own type without naming it. The pane keeps only the pointer, so the member must
// outlive any later use through Bound or Set.
template <typename T>
RecordingInstrumenter::Handle RecordingInstrumenter::AddBound(const char* kind, const std::string& label, T* value,
                                                              Callback callback)
{
    InstrumentRow& row = Append(kind, label);
    row.m_pBound = value;
    // Bound<T> compares this with the type the test asks for before it casts m_pBound back. The
    // match is exact: a row bound to a float cannot be read as a double.
    row.m_BoundType = typeid(T);
    row.m_Callback = std::move(callback);
    return &row;
}

// One T covers the value, the limits and the step, so they must agree in type. The value itself is
// neither read nor clamped here.
template <typename T>
RecordingInstrumenter::Handle RecordingInstrumenter::AddRanged(const std::string& label, T* value, T minimum, T maximum,
                                                               T step, Callback callback)
{
    // AddBound returns a handle, and Row turns it back into the row just appended so that the
    // range can be added to it.
    InstrumentRow& row = Row(AddBound("AddRangedValue", label, value, std::move(callback)));
    // The limits are widened to double. A float step of 0.1f is therefore kept as the float's
    // value, about 0.1000000015, and does not compare equal to the double 0.1.
    row.m_dMinimum = minimum;
    row.m_dMaximum = maximum;
    row.m_dStep = step;
    return &row;
}

// Labels need not be unique when widgets are added; the check happens here, on lookup. Two present
// rows with the same label throw, but once one of them is removed the other can be found again.
InstrumentRow& RecordingInstrumenter::Row(const std::string& label)
{
    InstrumentRow* found = nullptr;
    for (InstrumentRow& row : m_Rows)
        if (!row.m_bRemoved && row.m_sLabel == label)
        {
            // The scan goes on after the first match, because stopping there would silently pick
            // one of several widgets.
            if (found)
                throw std::logic_error("more than one widget labelled \"" + label + "\"");
            found = &row;
        }
    if (!found)
        throw std::logic_error("no widget labelled \"" + label + "\"");
    return *found;
}

// Removed rows are found too, so callers that must reject them go through Present.
InstrumentRow& RecordingInstrumenter::Row(Handle handle)
{
    for (InstrumentRow& row : m_Rows)
        if (&row == handle)
            return row;
    throw std::logic_error("a handle this pane did not give out");
}

// The index goes to the callback as it is, without a check against m_Options, and m_iSelected
// keeps the value given when the widget was added.
void RecordingInstrumenter::Choose(const std::string& label, int index)
{
    InstrumentRow& row = Row(label);
    if (!row.m_Choose)
        throw std::logic_error("the widget \"" + label + "\" has no option callback");
    row.m_Choose(index);
}

// Works for any row with a Callback, not only for AddCallback's. Option widgets keep theirs in
// m_Choose, so pressing one throws.
void RecordingInstrumenter::Press(const std::string& label)
{
    InstrumentRow& row = Row(label);
    // Calling an empty std::function would throw std::bad_function_call, which would not tell the
    // test which widget was meant.
    if (!row.m_Callback)
        throw std::logic_error("the widget \"" + label + "\" has no callback");
    // The callback may add widgets or remove its own: appending to the deque leaves this row in
    // place, and removal only flags it, so the function being run stays alive.
    row.m_Callback();
}

// The object receives this pane as its instrumenter, so whatever it adds is appended behind the
// rows already there.
void RecordingInstrumenter::InstrumentObject(Ulvo::Instrumentable& object)
{
    object.Instrument(*this);
}

// No member is bound, so Bound and Set throw for this label; Press runs the action.
RecordingInstrumenter::Handle RecordingInstrumenter::AddCallback(const std::string& name, Callback action)
{
    InstrumentRow& row = Append("AddCallback", name);
    row.m_Callback = std::move(action);
    return &row;
}

RecordingInstrumenter::Handle RecordingInstrumenter::AddString(const std::string& name, std::wstring* value,
                                                               Callback callback)
{
    return AddBound("AddString", name, value, std::move(callback));
}

RecordingInstrumenter::Handle RecordingInstrumenter::AddString(const std::string& name, std::string* value,
                                                               Callback callback)
{
    return AddBound("AddString", name, value, std::move(callback));
}

// Both matrix sizes record the same kind, and only m_BoundType tells them apart.
RecordingInstrumenter::Handle RecordingInstrumenter::AddMatrix(const std::string& name,
                                                               Ulvo::MatrixT<float, 4, 4>* value, Callback callback)
{
    return AddBound("AddMatrix", name, value, std::move(callback));
}

RecordingInstrumenter::Handle RecordingInstrumenter::AddMatrix(const std::string& name,
                                                               Ulvo::MatrixT<float, 3, 3>* value, Callback callback)
{
    return AddBound("AddMatrix", name, value, std::move(callback));
}

// The AddVector overloads differ only in the pointer type, which AddBound turns into the recorded
// type.
RecordingInstrumenter::Handle RecordingInstrumenter::AddVector(const std::string& name, Ulvo::VectorT<double, 4>* value,
                                                               Callback callback)
{
    return AddBound("AddVector", name, value, std::move(callback));
}

RecordingInstrumenter::Handle RecordingInstrumenter::AddVector(const std::string& name, Ulvo::VectorT<double, 3>* value,
                                                               Callback callback)
{
    return AddBound("AddVector", name, value, std::move(callback));
}

RecordingInstrumenter::Handle RecordingInstrumenter::AddVector(const std::string& name, Ulvo::VectorT<double, 2>* value,
                                                               Callback callback)
{
    return AddBound("AddVector", name, value, std::move(callback));
}

RecordingInstrumenter::Handle RecordingInstrumenter::AddVector(const std::string& name, Ulvo::VectorT<int, 4>* value,
                                                               Callback callback)
{
    return AddBound("AddVector", name, value, std::move(callback));
}

RecordingInstrumenter::Handle RecordingInstrumenter::AddVector(const std::string& name, Ulvo::VectorT<int, 3>* value,
                                                               Callback callback)
{
    return AddBound("AddVector", name, value, std::move(callback));
}

RecordingInstrumenter::Handle RecordingInstrumenter::AddVector(const std::string& name, Ulvo::VectorT<int, 2>* value,
                                                               Callback callback)
{
    return AddBound("AddVector", name, value, std::move(callback));
}

RecordingInstrumenter::Handle RecordingInstrumenter::AddVector(const std::string& name, Ulvo::VectorT<float, 4>* value,
                                                               Callback callback)
{
    return AddBound("AddVector", name, value, std::move(callback));
}

RecordingInstrumenter::Handle RecordingInstrumenter::AddVector(const std::string& name, Ulvo::VectorT<float, 3>* value,
                                                               Callback callback)
{
    return AddBound("AddVector", name, value, std::move(callback));
}

RecordingInstrumenter::Handle RecordingInstrumenter::AddVector(const std::string& name, Ulvo::VectorT<float, 2>* value,
                                                               Callback callback)
{
    return AddBound("AddVector", name, value, std::move(callback));
}

RecordingInstrumenter::Handle RecordingInstrumenter::AddValue(const std::string& name, double* value, Callback callback)
{
    return AddBound("AddValue", name, value, std::move(callback));
}

RecordingInstrumenter::Handle RecordingInstrumenter::AddValue(const std::string& name, float* value, Callback callback)
{
    return AddBound("AddValue", name, value, std::move(callback));
}

RecordingInstrumenter::Handle RecordingInstrumenter::AddValue(const std::string& name, unsigned int* value,
                                                              Callback callback)
{
    return AddBound("AddValue", name, value, std::move(callback));
}

RecordingInstrumenter::Handle RecordingInstrumenter::AddValue(const std::string& name, int* value, Callback callback)
{
    return AddBound("AddValue", name, value, std::move(callback));
}

RecordingInstrumenter::Handle RecordingInstrumenter::AddBool(const std::string& name, bool* value, Callback callback)
{
    return AddBound("AddBool", name, value, std::move(callback));
}

// The overloads exist because the interface names concrete types; all of them share AddRanged,
// which also sets the kind.
RecordingInstrumenter::Handle RecordingInstrumenter::AddRangedValue(const std::string& name, unsigned int* value,
                                                                    unsigned int minimum, unsigned int maximum,
                                                                    unsigned int step, Callback callback)
{
    return AddRanged(name, value, minimum, maximum, step, std::move(callback));
}

RecordingInstrumenter::Handle RecordingInstrumenter::AddRangedValue(const std::string& name, float* value,
                                                                    float minimum, float maximum, float step,
                                                                    Callback callback)
{
    return AddRanged(name, value, minimum, maximum, step, std::move(callback));
}

RecordingInstrumenter::Handle RecordingInstrumenter::AddRangedValue(const std::string& name, int* value, int minimum,
                                                                    int maximum, int step, Callback callback)
{
    return AddRanged(name, value, minimum, maximum, step, std::move(callback));
}

// A colour may have the same bound type as an AddVector row, so tests tell the two apart by
// m_sKind.
RecordingInstrumenter::Handle RecordingInstrumenter::AddColor(const std::string& name, Ulvo::VectorT<int, 4>* value,
                                                              Callback callback)
{
    return AddBound("AddColor", name, value, std::move(callback));
}

RecordingInstrumenter::Handle RecordingInstrumenter::AddColor(const std::string& name, Ulvo::VectorT<float, 4>* value,
                                                              Callback callback)
{
    return AddBound("AddColor", name, value, std::move(callback));
}

RecordingInstrumenter::Handle RecordingInstrumenter::AddColor(const std::string& name, Ulvo::VectorT<int, 3>* value,
                                                              Callback callback)
{
    return AddBound("AddColor", name, value, std::move(callback));
}

RecordingInstrumenter::Handle RecordingInstrumenter::AddColor(const std::string& name, Ulvo::VectorT<float, 3>* value,
                                                              Callback callback)
{
    return AddBound("AddColor", name, value, std::move(callback));
}

RecordingInstrumenter::Handle RecordingInstrumenter::AddOption(const std::string& name,
                                                               const std::vector<std::string>& options, int selected,
                                                               std::function<void(int)> callback)
{
    return AddChoice("AddOption", name, options, selected, std::move(callback));
}

RecordingInstrumenter::Handle RecordingInstrumenter::AddOptionAlternative(const std::string& name,
                                                                          const std::vector<std::string>& options,
                                                                          int selected,
                                                                          std::function<void(int)> callback)
{
    return AddChoice("AddOptionAlternative", name, options, selected, std::move(callback));
}

// The selection lives in the caller's vector, unlike AddOption's. A test changes it with Set and a
// std::vector<unsigned int>; Choose throws, since m_Choose stays empty.
RecordingInstrumenter::Handle RecordingInstrumenter::AddMultiOption(const std::string& name,
                                                                    const std::vector<std::string>& options,
                                                                    std::vector<unsigned int>* selected,
                                                                    Callback callback)
{
    InstrumentRow& row = Row(AddBound("AddMultiOption", name, selected, std::move(callback)));
    row.m_Options = options;
    return &row;
}

RecordingInstrumenter::Handle RecordingInstrumenter::AddDictionary(const std::string& name, Ulvo::Dictionary* value,
                                                                   Callback callback)
{
    return AddBound("AddDictionary", name, value, std::move(callback));
}

// The bound member is the file name; the wildcard is only recorded and does not restrict what Set
// may write.
RecordingInstrumenter::Handle RecordingInstrumenter::AddFile(const std::string& name, std::wstring* fileName,
                                                             std::wstring wildcard, Callback callback)
{
    InstrumentRow& row = Row(AddBound("AddFile", name, fileName, std::move(callback)));
    row.m_sWideText = std::move(wildcard);
    return &row;
}

// The target is recorded but nothing is opened, and with no callback stored, Press throws.
RecordingInstrumenter::Handle RecordingInstrumenter::AddOpenButton(const std::string& name, std::wstring target)
{
    InstrumentRow& row = Append("AddOpenButton", name);
    row.m_sWideText = std::move(target);
    return &row;
}

RecordingInstrumenter::Handle RecordingInstrumenter::AddInfoText(const std::string& text)
{
    // The row has no label of its own, so Labels() holds an empty entry for it; its text is found
    // through Rows().
    InstrumentRow& row = Append("AddInfoText", std::string());
    row.m_sText = text;
    return &row;
}

RecordingInstrumenter::Handle RecordingInstrumenter::AddLabel(const std::string& name, const std::string& text)
{
    InstrumentRow& row = Append("AddLabel", name);
    row.m_sText = text;
    return &row;
}

RecordingInstrumenter::Handle RecordingInstrumenter::AddMultiLineText(const std::string& name, std::wstring* value,
                                                                      Callback callback)
{
    return AddBound("AddMultiLineText", name, value, std::move(callback));
}

RecordingInstrumenter::Handle RecordingInstrumenter::AddMultiLineText(const std::string& name, std::string* value,
                                                                      Callback callback)
{
    return AddBound("AddMultiLineText", name, value, std::move(callback));
}

// The window pointer is stored without a type, so m_BoundType stays void and Bound refuses the
// row. Tests read m_pBound from the row itself.
RecordingInstrumenter::Handle RecordingInstrumenter::AddWindow(const std::string& name, void* nativeWindow)
{
    InstrumentRow& row = Append("AddWindow", name);
    row.m_pBound = nativeWindow;
    return &row;
}

// Answers what SetWindow stored, independent of any AddWindow rows.
void* RecordingInstrumenter::GetWindow()
{
    return m_pWindow;
}

// A null handle is ignored, while a removed or foreign one throws through Present.
void RecordingInstrumenter::HideInstrument(Handle handle)
{
    if (handle)
        Present(handle).m_bHidden = true;
}

void RecordingInstrumenter::ShowInstrument(Handle handle)
{
    if (handle)
        Present(handle).m_bHidden = false;
}

// Unlike hiding and showing, this accepts a removed widget and answers false, even if it was
// hidden when it was removed. It therefore uses Row and not Present.
bool RecordingInstrumenter::IsInstrumentHidden(Handle handle)
{
    if (!handle)
        return false;
    const InstrumentRow& row = Row(handle);
    return !row.m_bRemoved && row.m_bHidden;
}

// The row stays in m_Rows, which keeps the record complete and the other handles valid. Removing
// the same widget twice throws.
void RecordingInstrumenter::RemoveInstrument(Handle handle)
{
    if (handle)
        Present(handle).m_bRemoved = true;
}

// Only counts the request; the rows are left as they are.
void RecordingInstrumenter::Refresh()
{
    ++m_iRefreshCount;
}

InstrumentRow& RecordingInstrumenter::Append(const char* kind, const std::string& label)
{
    // A deque keeps references to its elements valid when it grows at the end. A std::vector could
    // move the rows and leave earlier handles dangling.
    m_Rows.emplace_back();
    m_Rows.back().m_sKind = kind;
    m_Rows.back().m_sLabel = label;
    return m_Rows.back();
}

// Shared by the two option operations that report an index and bind no member. The initial
// selection is stored unchecked, and choose is not called for it.
RecordingInstrumenter::Handle RecordingInstrumenter::AddChoice(const char* kind, const std::string& label,
                                                               const std::vector<std::string>& options, int selected,
                                                               std::function<void(int)> choose)
{
    InstrumentRow& row = Append(kind, label);
    row.m_Options = options;
    row.m_iSelected = selected;
    row.m_Choose = std::move(choose);
    return &row;
}

// Gate for operations that need a widget still in the pane: Row rejects unknown handles, and the
// flag check rejects removed ones.
InstrumentRow& RecordingInstrumenter::Present(Handle handle)
{
    InstrumentRow& row = Row(handle);
    if (row.m_bRemoved)
        throw std::logic_error("the widget \"" + row.m_sLabel + "\" was removed from the pane");
    return row;
}
} // namespace UlvoTest
