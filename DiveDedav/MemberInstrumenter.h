// The model's own instrumenter: a filter's members read and set in their stored form, and its
// pane actions pressed, without a pane.
#pragma once

#include "DiveDedav/Instrumenter.h"

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace Ulvo
{
// A value a member does not take: it does not read as the member's, or lies outside its range
// or options. Nothing was written and no callback ran.
class MemberValueRefused : public std::runtime_error
{
public:
    MemberValueRefused(const std::string& member, const std::string& value, const std::string& form);

    // What the member takes ("0 or 1", "3 numbers separated by commas", ...).
    const std::string& GetForm() const { return m_sForm; }

private:
    std::string m_sForm;
};

// Records each member as the object instruments it (caption, kind, address, range or options,
// callback) and each action (a button's caption and callback), in the order a pane shows them.
// A member is set as its widget's edit sets it: the value is written, then the member's callback
// runs; a callback that adds or removes members changes what this instrumenter holds, as it
// changes a pane's rows. A choice (an option) has no address: its index is kept here, starting
// from the one the object gave, and the callback receives it.
class MemberInstrumenter : public Instrumenter
{
public:
    struct Member
    {
        std::string m_sCaption;
        // "value float", "ranged int", "vector float 3", "color int 4", "matrix float 4x4", "bool",
        // "string", "file", "multi-line text", "option", "option alternative", "multi-option",
        // "dictionary".
        std::string m_sKind;
        // The member's address; null for a choice, whose index lives here.
        const void* m_pAddress = nullptr;
        // "from 0 to 10", empty for a member without a range.
        std::string m_sRange;
        std::vector<std::string> m_Options;
        // What the member takes, in the words a refusal uses.
        std::string m_sForm;
        // The value in its stored form.
        std::function<std::string()> m_Read;
        // Reads a stored form into the member; with the check, a value outside the range or
        // options is refused. Throws MemberValueRefused and writes nothing when it refuses.
        std::function<void(const std::string& stored, bool check)> m_Write;
        Callback m_Callback;
    };

    // Members' captions and values in their stored form, in the order a pane shows them.
    using MemberValues = std::vector<std::pair<std::string, std::string>>;

    // Instruments the object at once.
    explicit MemberInstrumenter(Instrumentable& object);
    ~MemberInstrumenter() override;
    MemberInstrumenter(const MemberInstrumenter&) = delete;
    MemberInstrumenter& operator=(const MemberInstrumenter&) = delete;

    // The members, in the order a pane shows them.
    std::vector<const Member*> GetMembers() const;
    // The captions of the actions, in order.
    std::vector<std::string> GetActions() const;
    // The first member of that caption; null when there is none.
    const Member* FindMember(const std::string& caption) const;

    // The member's value as the blueprint stores it.
    static std::string GetStoredValue(const Member& member) { return member.m_Read(); }
    // Sets the member from a stored form, checked as its widget checks an edit (range, option
    // count, number of parts), then runs its callback. Throws std::out_of_range for an unknown
    // caption and MemberValueRefused for a value it does not take; either way nothing changes.
    void SetStoredValue(const std::string& caption, const std::string& stored);
    // Puts back a value the member held (an undone edit): read as SetStoredValue reads it, but
    // not held to the range, since a stored value may lie outside what the widget offers.
    void PutBackStoredValue(const std::string& caption, const std::string& stored);

    // The parts of a stored form (a number, a vector's elements, a string), in order.
    static std::vector<std::string> StoredParts(const std::string& stored);
    // The parts joined by commas: how a member's value is shown and given on a command line.
    static std::string PartsText(const std::string& stored);
    // The stored form of the member with the value given as PartsText shows it: a value of
    // several parts gives them separated by commas. Throws MemberValueRefused when the number of
    // parts differs from the member's.
    std::string StoredFromText(const Member& member, const std::string& text) const;

    // Runs the action's callback. Throws std::out_of_range for an unknown caption.
    void Press(const std::string& caption);

    void InstrumentObject(Instrumentable& object) override;
    Handle AddCallback(const std::string& name, Callback action) override;
    Handle AddString(const std::string& name, std::wstring* value, Callback callback) override;
    Handle AddString(const std::string& name, std::string* value, Callback callback) override;
    Handle AddMatrix(const std::string& name, MatrixT<float, 4, 4>* value, Callback callback) override;
    Handle AddMatrix(const std::string& name, MatrixT<float, 3, 3>* value, Callback callback) override;
    Handle AddVector(const std::string& name, VectorT<double, 4>* value, Callback callback) override;
    Handle AddVector(const std::string& name, VectorT<double, 3>* value, Callback callback) override;
    Handle AddVector(const std::string& name, VectorT<double, 2>* value, Callback callback) override;
    Handle AddVector(const std::string& name, VectorT<int, 4>* value, Callback callback) override;
    Handle AddVector(const std::string& name, VectorT<int, 3>* value, Callback callback) override;
    Handle AddVector(const std::string& name, VectorT<int, 2>* value, Callback callback) override;
    Handle AddVector(const std::string& name, VectorT<float, 4>* value, Callback callback) override;
    Handle AddVector(const std::string& name, VectorT<float, 3>* value, Callback callback) override;
    Handle AddVector(const std::string& name, VectorT<float, 2>* value, Callback callback) override;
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
    Handle AddColor(const std::string& name, VectorT<int, 4>* value, Callback callback) override;
    Handle AddColor(const std::string& name, VectorT<float, 4>* value, Callback callback) override;
    Handle AddColor(const std::string& name, VectorT<int, 3>* value, Callback callback) override;
    Handle AddColor(const std::string& name, VectorT<float, 3>* value, Callback callback) override;
    Handle AddOption(const std::string& name, const std::vector<std::string>& options, int selected,
                     std::function<void(int)> callback) override;
    Handle AddOptionAlternative(const std::string& name, const std::vector<std::string>& options, int selected,
                                std::function<void(int)> callback) override;
    Handle AddMultiOption(const std::string& name, const std::vector<std::string>& options,
                          std::vector<unsigned int>* selected, Callback callback) override;
    Handle AddDictionary(const std::string& name, Dictionary* value, Callback callback) override;
    Handle AddFile(const std::string& name, std::wstring* fileName, std::wstring wildcard,
                   Callback callback) override;
    Handle AddOpenButton(const std::string& name, std::wstring target) override;
    Handle AddInfoText(const std::string& text) override;
    Handle AddLabel(const std::string& name, const std::string& text) override;
    Handle AddMultiLineText(const std::string& name, std::wstring* value, Callback callback) override;
    Handle AddMultiLineText(const std::string& name, std::string* value, Callback callback) override;
    Handle AddWindow(const std::string& name, void* nativeWindow) override;
    void HideInstrument(Handle handle) override;
    void ShowInstrument(Handle handle) override;
    bool IsInstrumentHidden(Handle handle) override;
    void RemoveInstrument(Handle handle) override;

private:
    // One row as a pane would show it: a member, an action, or a row that holds neither (a
    // label, an info text, an open button, a window).
    struct Row
    {
        std::unique_ptr<Member> m_pMember;
        std::string m_sAction;
        Callback m_Action;
        bool m_bHidden = false;
    };

    Handle AddMember(Member member);
    Handle AddRow(Row row);
    void Set(const std::string& caption, const std::string& stored, bool check);
    Member& Find(const std::string& caption);

    std::vector<std::unique_ptr<Row>> m_Rows;
};
} // namespace Ulvo
