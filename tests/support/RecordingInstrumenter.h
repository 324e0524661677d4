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
    std::string m_sKind; // the operation: "AddValue", "AddOption", "AddInfoText" ...
    std::string m_sLabel; // its name (AddInfoText has none)
    void* m_pBound = nullptr; // the member the widget edits; AddWindow: the native window
    std::type_index m_BoundType = typeid(void); // the type of *m_pBound
    std::vector<std::string> m_Options; // AddOption, AddOptionAlternative, AddMultiOption
    int m_iSelected = -1; // the index AddOption and AddOptionAlternative show at first
    double m_dMinimum = 0.0; // AddRangedValue's range and step
    double m_dMaximum = 0.0;
    double m_dStep = 0.0;
    std::string m_sText; // AddLabel's and AddInfoText's text
    std::wstring m_sWideText; // AddFile's wildcard, AddOpenButton's target
    Ulvo::Instrumenter::Callback m_Callback; // the change callback, or AddCallback's action
    std::function<void(int)> m_Choose; // the option callback of AddOption and AddOptionAlternative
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
    std::vector<std::string> Labels() const;

    // The one row in the pane with this label.
    InstrumentRow& Row(const std::string& label);

    // The row of a handle this pane gave out.
    InstrumentRow& Row(Handle handle);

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
    void Choose(const std::string& label, int index);

    // The user presses the button (or the widget reports a change without a new value).
    void Press(const std::string& label);

    int GetRefreshCount() const { return m_iRefreshCount; }
    // What GetWindow answers; null until a test sets it.
    void SetWindow(void* window) { m_pWindow = window; }

    void InstrumentObject(Ulvo::Instrumentable& object) override;

    Handle AddCallback(const std::string& name, Callback action) override;
    Handle AddString(const std::string& name, std::wstring* value, Callback callback) override;
    Handle AddString(const std::string& name, std::string* value, Callback callback) override;
    Handle AddMatrix(const std::string& name, Ulvo::MatrixT<float, 4, 4>* value, Callback callback) override;
    Handle AddMatrix(const std::string& name, Ulvo::MatrixT<float, 3, 3>* value, Callback callback) override;
    Handle AddVector(const std::string& name, Ulvo::VectorT<double, 4>* value, Callback callback) override;
    Handle AddVector(const std::string& name, Ulvo::VectorT<double, 3>* value, Callback callback) override;
    Handle AddVector(const std::string& name, Ulvo::VectorT<double, 2>* value, Callback callback) override;
    Handle AddVector(const std::string& name, Ulvo::VectorT<int, 4>* value, Callback callback) override;
    Handle AddVector(const std::string& name, Ulvo::VectorT<int, 3>* value, Callback callback) override;
    Handle AddVector(const std::string& name, Ulvo::VectorT<int, 2>* value, Callback callback) override;
    Handle AddVector(const std::string& name, Ulvo::VectorT<float, 4>* value, Callback callback) override;
    Handle AddVector(const std::string& name, Ulvo::VectorT<float, 3>* value, Callback callback) override;
    Handle AddVector(const std::string& name, Ulvo::VectorT<float, 2>* value, Callback callback) override;
    Handle AddValue(const std::string& name, double* value, Callback callback) override;
    Handle AddValue(const std::string& name, float* value, Callback callback) override;
    Handle AddValue(const std::string& name, unsigned int* value, Callback callback) override;
    Handle AddValue(const std::string& name, int* value, Callback callback) override;
    Handle AddBool(const std::string& name, bool* value, Callback callback) override;
    Handle AddRangedValue(const std::string& name, unsigned int* value, unsigned int minimum, unsigned int maximum,
                          unsigned int step, Callback callback) override;
    Handle AddRangedValue(const std::string& name, float* value, float minimum, float maximum, float step,
                          Callback callback) override;
    Handle AddRangedValue(const std::string& name, int* value, int minimum, int maximum, int step,
                          Callback callback) override;
    Handle AddColor(const std::string& name, Ulvo::VectorT<int, 4>* value, Callback callback) override;
    Handle AddColor(const std::string& name, Ulvo::VectorT<float, 4>* value, Callback callback) override;
    Handle AddColor(const std::string& name, Ulvo::VectorT<int, 3>* value, Callback callback) override;
    Handle AddColor(const std::string& name, Ulvo::VectorT<float, 3>* value, Callback callback) override;
    Handle AddOption(const std::string& name, const std::vector<std::string>& options, int selected,
                     std::function<void(int)> callback) override;
    Handle AddOptionAlternative(const std::string& name, const std::vector<std::string>& options, int selected,
                                std::function<void(int)> callback) override;
    Handle AddMultiOption(const std::string& name, const std::vector<std::string>& options,
                          std::vector<unsigned int>* selected, Callback callback) override;
    Handle AddDictionary(const std::string& name, Ulvo::Dictionary* value, Callback callback) override;
    Handle AddFile(const std::string& name, std::wstring* fileName, std::wstring wildcard, Callback callback) override;
    Handle AddOpenButton(const std::string& name, std::wstring target) override;
    Handle AddInfoText(const std::string& text) override;
    Handle AddLabel(const std::string& name, const std::string& text) override;
    Handle AddMultiLineText(const std::string& name, std::wstring* value, Callback callback) override;
    Handle AddMultiLineText(const std::string& name, std::string* value, Callback callback) override;
    Handle AddWindow(const std::string& name, void* nativeWindow) override;
    void* GetWindow() override;

    void HideInstrument(Handle handle) override;
    void ShowInstrument(Handle handle) override;
    bool IsInstrumentHidden(Handle handle) override;
    void RemoveInstrument(Handle handle) override;
    void Refresh() override;

private:
    InstrumentRow& Append(const char* kind, const std::string& label);

    template <typename T>
    Handle AddBound(const char* kind, const std::string& label, T* value, Callback callback);

    template <typename T>
    Handle AddRanged(const std::string& label, T* value, T minimum, T maximum, T step, Callback callback);

    Handle AddChoice(const char* kind, const std::string& label, const std::vector<std::string>& options,
                     int selected, std::function<void(int)> choose);

    InstrumentRow& Present(Handle handle);

    std::deque<InstrumentRow> m_Rows;
    void* m_pWindow = nullptr;
    int m_iRefreshCount = 0;
};
} // namespace UlvoTest
