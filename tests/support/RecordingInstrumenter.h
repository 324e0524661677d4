// Test helper: a parameter pane that records every add call as a row and lets a test play the user.
#pragma once

#include "DiveDedav/Instrumentable.h"
#include "DiveDedav/Instrumenter.h"

#include <deque>
#include <functional>
#include <stdexcept>
#include <string>
#include <typeindex>
#include <typeinfo>
#include <vector>

namespace UlvoTest
{
// One add call, kept as a pane keeps its widget. Fields an operation has no use for keep
// their initial values.
struct InstrumentRow
{
    std::string m_sKind;                         // the operation: "AddValue", "AddOption", "AddInfoText" ...
    std::string m_sLabel;                        // its name (AddInfoText has none)
    void* m_pBound = nullptr;                    // the member the widget edits; AddWindow: the native window
    std::type_index m_BoundType = typeid(void);  // the type of *m_pBound
    std::vector<std::string> m_Options;          // AddOption, AddOptionAlternative, AddMultiOption
    int m_iSelected = -1;                        // the index AddOption and AddOptionAlternative show at first
    double m_dMinimum = 0.0;                     // AddRangedValue's range and step
    double m_dMaximum = 0.0;
    double m_dStep = 0.0;
    std::string m_sText;                         // AddLabel's and AddInfoText's text
    std::wstring m_sWideText;                    // AddFile's wildcard, AddOpenButton's target
    Ulvo::Instrumenter::Callback m_Callback;     // the change callback, or AddCallback's action
    std::function<void(int)> m_Choose;           // the option callback of AddOption and AddOptionAlternative
    bool m_bHidden = false;
    bool m_bRemoved = false;
};

// Every add operation appends a row and returns a handle of its own (the row's address,
// never null). Removed rows stay in Rows() but leave Labels() and Row(label). Handles
// that the pane never gave out, or rows used after their removal, throw std::logic_error,
// since a real pane would touch a destroyed widget there.
class RecordingInstrumenter : public Ulvo::Instrumenter
{
public:
    // Every add call, in order, removed ones included.
    const std::deque<InstrumentRow>& Rows() const { return m_Rows; }

    // The labels of the rows still in the pane, in order.
    std::vector<std::string> Labels() const
    {
        std::vector<std::string> labels;
        for (const InstrumentRow& row : m_Rows)
            if (!row.m_bRemoved)
                labels.push_back(row.m_sLabel);
        return labels;
    }

    // The one row in the pane with this label.
    InstrumentRow& Row(const std::string& label)
    {
        InstrumentRow* found = nullptr;
        for (InstrumentRow& row : m_Rows)
            if (!row.m_bRemoved && row.m_sLabel == label)
            {
                if (found)
                    throw std::logic_error("more than one widget labelled \"" + label + "\"");
                found = &row;
            }
        if (!found)
            throw std::logic_error("no widget labelled \"" + label + "\"");
        return *found;
    }

    // The row of a handle this pane gave out.
    InstrumentRow& Row(Handle handle)
    {
        for (InstrumentRow& row : m_Rows)
            if (&row == handle)
                return row;
        throw std::logic_error("a handle this pane did not give out");
    }

    Handle HandleOf(const std::string& label) { return &Row(label); }

    // The member the widget with this label edits, checked to be a T.
    template <typename T>
    T& Bound(const std::string& label)
    {
        InstrumentRow& row = Row(label);
        if (row.m_BoundType != std::type_index(typeid(T)) || !row.m_pBound)
            throw std::logic_error("the widget \"" + label + "\" does not edit a " + typeid(T).name());
        return *static_cast<T*>(row.m_pBound);
    }

    // The user edits the widget: the member takes the value, then its callback runs.
    template <typename T>
    void Set(const std::string& label, const T& value)
    {
        Bound<T>(label) = value;
        const Callback& callback = Row(label).m_Callback;
        if (callback)
            callback();
    }

    // The user picks option index in an option widget.
    void Choose(const std::string& label, int index)
    {
        InstrumentRow& row = Row(label);
        if (!row.m_Choose)
            throw std::logic_error("the widget \"" + label + "\" has no option callback");
        row.m_Choose(index);
    }

    // The user presses the button (or the widget reports a change without a new value).
    void Press(const std::string& label)
    {
        InstrumentRow& row = Row(label);
        if (!row.m_Callback)
            throw std::logic_error("the widget \"" + label + "\" has no callback");
        row.m_Callback();
    }

    int GetRefreshCount() const { return m_iRefreshCount; }
    // What GetWindow answers; null until a test sets it.
    void SetWindow(void* window) { m_pWindow = window; }

    void InstrumentObject(Ulvo::Instrumentable& object) override { object.Instrument(*this); }

    Handle AddCallback(const std::string& name, Callback action) override
    {
        InstrumentRow& row = Append("AddCallback", name);
        row.m_Callback = std::move(action);
        return &row;
    }
    Handle AddString(const std::string& name, std::wstring* value, Callback callback) override
    {
        return AddBound("AddString", name, value, std::move(callback));
    }
    Handle AddString(const std::string& name, std::string* value, Callback callback) override
    {
        return AddBound("AddString", name, value, std::move(callback));
    }
    Handle AddMatrix(const std::string& name, Ulvo::MatrixT<float, 4, 4>* value, Callback callback) override
    {
        return AddBound("AddMatrix", name, value, std::move(callback));
    }
    Handle AddMatrix(const std::string& name, Ulvo::MatrixT<float, 3, 3>* value, Callback callback) override
    {
        return AddBound("AddMatrix", name, value, std::move(callback));
    }
    Handle AddVector(const std::string& name, Ulvo::VectorT<double, 4>* value, Callback callback) override
    {
        return AddBound("AddVector", name, value, std::move(callback));
    }
    Handle AddVector(const std::string& name, Ulvo::VectorT<double, 3>* value, Callback callback) override
    {
        return AddBound("AddVector", name, value, std::move(callback));
    }
    Handle AddVector(const std::string& name, Ulvo::VectorT<double, 2>* value, Callback callback) override
    {
        return AddBound("AddVector", name, value, std::move(callback));
    }
    Handle AddVector(const std::string& name, Ulvo::VectorT<int, 4>* value, Callback callback) override
    {
        return AddBound("AddVector", name, value, std::move(callback));
    }
    Handle AddVector(const std::string& name, Ulvo::VectorT<int, 3>* value, Callback callback) override
    {
        return AddBound("AddVector", name, value, std::move(callback));
    }
    Handle AddVector(const std::string& name, Ulvo::VectorT<int, 2>* value, Callback callback) override
    {
        return AddBound("AddVector", name, value, std::move(callback));
    }
    Handle AddVector(const std::string& name, Ulvo::VectorT<float, 4>* value, Callback callback) override
    {
        return AddBound("AddVector", name, value, std::move(callback));
    }
    Handle AddVector(const std::string& name, Ulvo::VectorT<float, 3>* value, Callback callback) override
    {
        return AddBound("AddVector", name, value, std::move(callback));
    }
    Handle AddVector(const std::string& name, Ulvo::VectorT<float, 2>* value, Callback callback) override
    {
        return AddBound("AddVector", name, value, std::move(callback));
    }
    Handle AddValue(const std::string& name, double* value, Callback callback) override
    {
        return AddBound("AddValue", name, value, std::move(callback));
    }
    Handle AddValue(const std::string& name, float* value, Callback callback) override
    {
        return AddBound("AddValue", name, value, std::move(callback));
    }
    Handle AddValue(const std::string& name, unsigned int* value, Callback callback) override
    {
        return AddBound("AddValue", name, value, std::move(callback));
    }
    Handle AddValue(const std::string& name, int* value, Callback callback) override
    {
        return AddBound("AddValue", name, value, std::move(callback));
    }
    Handle AddBool(const std::string& name, bool* value, Callback callback) override
    {
        return AddBound("AddBool", name, value, std::move(callback));
    }
    Handle AddRangedValue(const std::string& name, unsigned int* value, unsigned int minimum, unsigned int maximum,
                          unsigned int step, Callback callback) override
    {
        return AddRanged(name, value, minimum, maximum, step, std::move(callback));
    }
    Handle AddRangedValue(const std::string& name, float* value, float minimum, float maximum, float step,
                          Callback callback) override
    {
        return AddRanged(name, value, minimum, maximum, step, std::move(callback));
    }
    Handle AddRangedValue(const std::string& name, int* value, int minimum, int maximum, int step,
                          Callback callback) override
    {
        return AddRanged(name, value, minimum, maximum, step, std::move(callback));
    }
    Handle AddColor(const std::string& name, Ulvo::VectorT<int, 4>* value, Callback callback) override
    {
        return AddBound("AddColor", name, value, std::move(callback));
    }
    Handle AddColor(const std::string& name, Ulvo::VectorT<float, 4>* value, Callback callback) override
    {
        return AddBound("AddColor", name, value, std::move(callback));
    }
    Handle AddColor(const std::string& name, Ulvo::VectorT<int, 3>* value, Callback callback) override
    {
        return AddBound("AddColor", name, value, std::move(callback));
    }
    Handle AddColor(const std::string& name, Ulvo::VectorT<float, 3>* value, Callback callback) override
    {
        return AddBound("AddColor", name, value, std::move(callback));
    }
    Handle AddOption(const std::string& name, const std::vector<std::string>& options, int selected,
                     std::function<void(int)> callback) override
    {
        return AddChoice("AddOption", name, options, selected, std::move(callback));
    }
    Handle AddOptionAlternative(const std::string& name, const std::vector<std::string>& options, int selected,
                                std::function<void(int)> callback) override
    {
        return AddChoice("AddOptionAlternative", name, options, selected, std::move(callback));
    }
    Handle AddMultiOption(const std::string& name, const std::vector<std::string>& options,
                          std::vector<unsigned int>* selected, Callback callback) override
    {
        InstrumentRow& row = Row(AddBound("AddMultiOption", name, selected, std::move(callback)));
        row.m_Options = options;
        return &row;
    }
    Handle AddDictionary(const std::string& name, Ulvo::Dictionary* value, Callback callback) override
    {
        return AddBound("AddDictionary", name, value, std::move(callback));
    }
    Handle AddFile(const std::string& name, std::wstring* fileName, std::wstring wildcard, Callback callback) override
    {
        InstrumentRow& row = Row(AddBound("AddFile", name, fileName, std::move(callback)));
        row.m_sWideText = std::move(wildcard);
        return &row;
    }
    Handle AddOpenButton(const std::string& name, std::wstring target) override
    {
        InstrumentRow& row = Append("AddOpenButton", name);
        row.m_sWideText = std::move(target);
        return &row;
    }
    Handle AddInfoText(const std::string& text) override
    {
        InstrumentRow& row = Append("AddInfoText", std::string());
        row.m_sText = text;
        return &row;
    }
    Handle AddLabel(const std::string& name, const std::string& text) override
    {
        InstrumentRow& row = Append("AddLabel", name);
        row.m_sText = text;
        return &row;
    }
    Handle AddMultiLineText(const std::string& name, std::wstring* value, Callback callback) override
    {
        return AddBound("AddMultiLineText", name, value, std::move(callback));
    }
    Handle AddMultiLineText(const std::string& name, std::string* value, Callback callback) override
    {
        return AddBound("AddMultiLineText", name, value, std::move(callback));
    }
    Handle AddWindow(const std::string& name, void* nativeWindow) override
    {
        InstrumentRow& row = Append("AddWindow", name);
        row.m_pBound = nativeWindow;
        return &row;
    }
    void* GetWindow() override { return m_pWindow; }

    void HideInstrument(Handle handle) override
    {
        if (handle)
            Present(handle).m_bHidden = true;
    }
    void ShowInstrument(Handle handle) override
    {
        if (handle)
            Present(handle).m_bHidden = false;
    }
    bool IsInstrumentHidden(Handle handle) override
    {
        if (!handle)
            return false;
        const InstrumentRow& row = Row(handle);
        return !row.m_bRemoved && row.m_bHidden;
    }
    void RemoveInstrument(Handle handle) override
    {
        if (handle)
            Present(handle).m_bRemoved = true;
    }
    void Refresh() override { ++m_iRefreshCount; }

private:
    InstrumentRow& Append(const char* kind, const std::string& label)
    {
        m_Rows.emplace_back();
        m_Rows.back().m_sKind = kind;
        m_Rows.back().m_sLabel = label;
        return m_Rows.back();
    }

    template <typename T>
    Handle AddBound(const char* kind, const std::string& label, T* value, Callback callback)
    {
        InstrumentRow& row = Append(kind, label);
        row.m_pBound = value;
        row.m_BoundType = typeid(T);
        row.m_Callback = std::move(callback);
        return &row;
    }

    template <typename T>
    Handle AddRanged(const std::string& label, T* value, T minimum, T maximum, T step, Callback callback)
    {
        InstrumentRow& row = Row(AddBound("AddRangedValue", label, value, std::move(callback)));
        row.m_dMinimum = minimum;
        row.m_dMaximum = maximum;
        row.m_dStep = step;
        return &row;
    }

    Handle AddChoice(const char* kind, const std::string& label, const std::vector<std::string>& options,
                     int selected, std::function<void(int)> choose)
    {
        InstrumentRow& row = Append(kind, label);
        row.m_Options = options;
        row.m_iSelected = selected;
        row.m_Choose = std::move(choose);
        return &row;
    }

    InstrumentRow& Present(Handle handle)
    {
        InstrumentRow& row = Row(handle);
        if (row.m_bRemoved)
            throw std::logic_error("the widget \"" + row.m_sLabel + "\" was removed from the pane");
        return row;
    }

    std::deque<InstrumentRow> m_Rows;
    void* m_pWindow = nullptr;
    int m_iRefreshCount = 0;
};
} // namespace UlvoTest
