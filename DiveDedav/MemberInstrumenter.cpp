// The model's instrumenter: members recorded with their stored form, checked and set without a pane.
#include "DiveDedav/MemberInstrumenter.h"

#include "DiveDedav/BasicXMLSerializer.h"
#include "DiveDedav/Instrumentable.h"
#include "DiveDedav/StoredValueText.h"

#include <tinyxml.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <type_traits>

namespace Ulvo
{
namespace
{
using DiveDedav::ReadStoredText;
using DiveDedav::StoredText;
using Serialization::ToString;

// Quotes inside the text are not escaped, so the result is meant for messages and not for parsing
// back.
std::string Quoted(const std::string& text)
{
    return "\"" + text + "\"";
}

// The "value" attributes of the stored form's elements, in document order: the value's parts.
std::vector<TiXmlAttribute*> Parts(TiXmlElement* element)
{
    // The pointers lead into the element's own tree, so they hold only while its document lives.
    // StoredFromText uses this to overwrite values in place.
    std::vector<TiXmlAttribute*> parts;
    for (TiXmlAttribute* attribute = element->FirstAttribute(); attribute; attribute = attribute->Next())
        if (std::string(attribute->Name()) == "value")
            parts.push_back(attribute);
    // An element's own value comes before those of its children, and a child's whole subtree
    // before the next sibling. An element with value 1 holding children with values 2 and 3 gives
    // 1, 2, 3.
    for (TiXmlElement* child = element->FirstChildElement(); child; child = child->NextSiblingElement())
    {
        const std::vector<TiXmlAttribute*> inner = Parts(child);
        parts.insert(parts.end(), inner.begin(), inner.end());
    }
    return parts;
}

// Cuts at each comma without trimming or dropping anything: "1,,2" gives "1", "" and "2". An empty
// text gives one empty part, so the result is never an empty list.
std::vector<std::string> Split(const std::string& text)
{
    std::vector<std::string> parts;
    size_t start = 0;
    for (size_t comma = text.find(','); comma != std::string::npos; comma = text.find(',', start))
    {
        parts.push_back(text.substr(start, comma - start));
        start = comma + 1;
    }
    // The rest after the last comma is a part too, even when it is empty: "1," gives "1" and "".
    parts.push_back(text.substr(start));
    return parts;
}

// Whether a part was read as given: the same text, or the same number.
bool ReadAsGiven(const std::string& given, const std::string& read)
{
    // Equal text settles it at once, which is also the way for parts that are no numbers, such as
    // the characters of a string.
    if (given == read)
        return true;
    // A text counts as a number only when strtod consumes it to its end, so "12abc" and an empty
    // text do not.
    const auto number = [](const std::string& text, double& value) {
        if (text.empty())
            return false;
        char* end = nullptr;
        errno = 0;
        value = std::strtod(text.c_str(), &end);
        return end && *end == '\0';
    };
    double a = 0.0, b = 0.0;
    // "1.50" and "1.5" match as numbers, while "1.5" and "1" do not. NaN never equals itself, so
    // two NaN parts need their own test.
    return number(given, a) && number(read, b) && (a == b || (std::isnan(a) && std::isnan(b)));
}

// The last branch names whatever type is left over, so a new number type needs its own branch here
// or it will be called "unsigned int".
template <typename T>
const char* NumberKind()
{
    if constexpr (std::is_same<T, float>::value)
        return "float";
    else if constexpr (std::is_same<T, double>::value)
        return "double";
    else if constexpr (std::is_same<T, int>::value)
        return "int";
    else
        return "unsigned int";
}

// Words for the form shown in a refusal: Numbers<int>(1) gives "a whole number", Numbers<float>(3)
// gives "3 numbers".
template <typename T>
std::string Numbers(int count)
{
    const char* noun = std::is_floating_point<T>::value ? "number" : "whole number";
    if (count == 1)
        return std::string("a ") + noun;
    return std::to_string(count) + " " + noun + "s";
}

// Both bounds are named because both are allowed: Range(0, 255) gives "from 0 to 255".
template <typename T>
std::string Range(T minimum, T maximum)
{
    return "from " + ToString(minimum) + " to " + ToString(maximum);
}

// Reads the stored form into a copy of the member's value and hands it back when every part was
// read as given; refuses it otherwise.
template <typename T>
T ReadAsStored(const T& current, const std::string& caption, const std::string& stored, const std::string& form)
{
    // Builds the exception only when it is needed and returns it, so that each place of refusal
    // throws it itself.
    const auto refuse = [&] { return MemberValueRefused(caption, MemberInstrumenter::PartsText(stored), form); };
    // Reading goes into a copy, so the member keeps its value when the read throws halfway or a
    // later comparison refuses the result.
    T value = current;
    try
    {
        ReadStoredText(stored, value);
    }
    catch (const std::exception&)
    {
        throw refuse();
    }
    // The value just read is written out again and compared with the input. This catches input
    // that a reader accepts but alters: if 1.5 were read into an int as 1, the parts "1.5" and "1"
    // would differ and the value would be refused.
    const std::vector<std::string> given = MemberInstrumenter::StoredParts(stored);
    const std::vector<std::string> read = MemberInstrumenter::StoredParts(StoredText(value));
    // Too few or too many parts are refused here, before the loop below indexes both lists with
    // the same counter.
    if (given.size() != read.size())
        throw refuse();
    for (size_t i = 0; i < given.size(); ++i)
        if (!ReadAsGiven(given[i], read[i]))
            throw refuse();
    return value;
}

// A member at an address, whose value the check (may be empty) holds to its range.
template <typename T>
MemberInstrumenter::Member AddressMember(const std::string& caption, std::string kind, T* address, std::string form,
                                         std::function<bool(const T&)> inRange, std::string range,
                                         Instrumenter::Callback callback)
{
    // Both closures keep the raw address and dereference it, so it must not be null and its target
    // must outlive the member. The form is copied, not moved, because the write closure needs it
    // as well.
    MemberInstrumenter::Member member;
    member.m_sCaption = caption;
    member.m_sKind = std::move(kind);
    member.m_pAddress = address;
    member.m_sRange = std::move(range);
    member.m_sForm = form;
    // Reads at the time of the call, so a value changed elsewhere after registration shows up
    // here.
    member.m_Read = [address] { return StoredText(*address); };
    // The check flag switches off only the range test; the comparison in ReadAsStored applies
    // either way. The assignment comes last, so a refused value changes nothing.
    member.m_Write = [address, caption, form, inRange](const std::string& stored, bool check) {
        T value = ReadAsStored(*address, caption, stored, form);
        if (check && inRange && !inRange(value))
            throw MemberValueRefused(caption, MemberInstrumenter::PartsText(stored), form);
        *address = value;
    };
    // The write closure does not run the callback; Set does that after the write.
    member.m_Callback = std::move(callback);
    return member;
}

// T and N come from the pointer: a float vector of 3 gets the kind "vector float 3" and the form
// "3 numbers separated by commas". The empty range function means that the write closure skips the
// range test.
template <typename T, int N>
MemberInstrumenter::Member VectorMember(const std::string& caption, VectorT<T, N>* value,
                                        Instrumenter::Callback callback)
{
    return AddressMember(caption, std::string("vector ") + NumberKind<T>() + " " + std::to_string(N), value,
                         Numbers<T>(N) + " separated by commas", {}, {}, std::move(callback));
}

// A colour's channels: whole numbers from 0 to 255, or numbers from 0 to 1.
template <typename T, int N>
MemberInstrumenter::Member ColorMember(const std::string& caption, VectorT<T, N>* value,
                                       Instrumenter::Callback callback)
{
    // Floating-point channels end at 1 and whole-number channels at 255; this one maximum feeds
    // both the check and the text of the range.
    const T maximum = std::is_floating_point<T>::value ? T(1) : T(255);
    const std::string range = Range(T(0), maximum);
    // Declared as std::function because template argument deduction in AddressMember cannot match
    // a bare lambda against that parameter.
    std::function<bool(const VectorT<T, N>&)> inRange = [maximum](const VectorT<T, N>& color) {
        // The test asks for "inside" and negates it, so a NaN channel, for which both comparisons
        // are false, is refused. One channel outside refuses the whole colour.
        for (int i = 0; i < N; ++i)
            if (!(color[i] >= T(0) && color[i] <= maximum))
                return false;
        return true;
    };
    return AddressMember(caption, std::string("color ") + NumberKind<T>() + " " + std::to_string(N), value,
                         Numbers<T>(N) + " " + range + " separated by commas", std::move(inRange), range,
                         std::move(callback));
}

// A number without bounds: whatever reads back as given is taken.
template <typename T>
MemberInstrumenter::Member ValueMember(const std::string& caption, T* value, Instrumenter::Callback callback)
{
    return AddressMember(caption, std::string("value ") + NumberKind<T>(), value, Numbers<T>(1), {}, {},
                         std::move(callback));
}

// Both bounds belong to the range. With 0 and 10 for an int, the form reads "a whole number from 0
// to 10", and 10 passes while 11 is refused.
template <typename T>
MemberInstrumenter::Member RangedMember(const std::string& caption, T* value, T minimum, T maximum,
                                        Instrumenter::Callback callback)
{
    const std::string range = Range(minimum, maximum);
    // The bounds are captured by value, so they stay as they were at registration. NaN fails both
    // comparisons and is refused.
    std::function<bool(const T&)> inRange = [minimum, maximum](const T& v) { return v >= minimum && v <= maximum; };
    return AddressMember(caption, std::string("ranged ") + NumberKind<T>(), value, Numbers<T>(1) + " " + range,
                         std::move(inRange), range, std::move(callback));
}

// S is a narrow or a wide string here; the kind tells apart members that differ only in how they
// are presented, such as "file" and "multi-line text".
template <typename S>
MemberInstrumenter::Member TextMember(const std::string& caption, const char* kind, S* value,
                                      Instrumenter::Callback callback)
{
    return AddressMember(caption, kind, value, "a text", {}, {}, std::move(callback));
}

// Pairs each option with the number that selects it: the options Near and Far give 0 "Near", 1
// "Far".
std::string OptionList(const std::vector<std::string>& options)
{
    std::string list;
    for (size_t i = 0; i < options.size(); ++i)
        list += (i ? ", " : "") + std::to_string(i) + " " + Quoted(options[i]);
    return list;
}

// A choice of one option: its index lives in the member, the callback receives it.
MemberInstrumenter::Member ChoiceMember(const std::string& caption, const char* kind,
                                        const std::vector<std::string>& options, int selected,
                                        std::function<void(int)> callback)
{
    // The index is shared by the read, write and callback closures, and by copies of the member,
    // so they all see the same selection. The initial selection is stored without a range check.
    auto index = std::make_shared<int>(selected);
    // With no options, count - 1 would be -1 and the range would read "from 0 to -1", so the form
    // and the range both treat zero separately.
    const int count = static_cast<int>(options.size());
    const std::string form = count == 0 ? "no value: it has no option"
                                        : "the number of one of its options, " + Range(0, count - 1) + ": " +
                                              OptionList(options);
    MemberInstrumenter::Member member;
    member.m_sCaption = caption;
    member.m_sKind = kind;
    member.m_Options = options;
    member.m_sRange = count == 0 ? std::string() : Range(0, count - 1);
    member.m_sForm = form;
    member.m_Read = [index] { return StoredText(*index); };
    // With three options, a checked write takes 0 to 2; with none, it refuses every index. An
    // unchecked write can put back an index outside the options, such as an initial -1.
    member.m_Write = [index, caption, form, count](const std::string& stored, bool check) {
        const int value = ReadAsStored(*index, caption, stored, form);
        if (check && (value < 0 || value >= count))
            throw MemberValueRefused(caption, MemberInstrumenter::PartsText(stored), form);
        *index = value;
    };
    // Wrapping an empty function would make the member's callback look set, and calling it would
    // throw, so it is left empty. The index is read when the callback runs, after the write has
    // stored it.
    if (callback)
        member.m_Callback = [index, callback] { callback(*index); };
    return member;
}
} // namespace

// For a member Size limited to 0 to 10, the message reads: The member "Size" cannot take "12": it
// takes a whole number from 0 to 10. The form is also kept apart, without the sentence around it.
MemberValueRefused::MemberValueRefused(const std::string& member, const std::string& value, const std::string& form)
    : std::runtime_error("The member " + Quoted(member) + " cannot take " + Quoted(value) + ": it takes " + form + "."),
      m_sForm(form)
{
}

// Registration happens within the constructor: the object calls the Add methods back, and the rows
// are complete when it returns. The rows keep the addresses handed over then, so their targets
// must outlive this instrumenter.
MemberInstrumenter::MemberInstrumenter(Instrumentable& object)
{
    InstrumentObject(object);
}

MemberInstrumenter::~MemberInstrumenter() = default;

// Members come in order of registration, hidden ones included. Each pointer stays valid while its
// row exists; adding further rows does not move it, because rows are allocated one by one.
std::vector<const MemberInstrumenter::Member*> MemberInstrumenter::GetMembers() const
{
    std::vector<const Member*> members;
    for (const std::unique_ptr<Row>& row : m_Rows)
        if (row->m_pMember)
            members.push_back(row->m_pMember.get());
    return members;
}

// Rows with neither a member nor an action name are placeholders for things that only a pane
// shows, and are passed over.
std::vector<std::string> MemberInstrumenter::GetActions() const
{
    std::vector<std::string> actions;
    for (const std::unique_ptr<Row>& row : m_Rows)
        if (!row->m_pMember && !row->m_sAction.empty())
            actions.push_back(row->m_sAction);
    return actions;
}

// The first member with the caption wins, so a later one with the same caption cannot be reached
// by name. Hidden members are found too.
const MemberInstrumenter::Member* MemberInstrumenter::FindMember(const std::string& caption) const
{
    for (const std::unique_ptr<Row>& row : m_Rows)
        if (row->m_pMember && row->m_pMember->m_sCaption == caption)
            return row->m_pMember.get();
    return nullptr;
}

// FindMember adds the const; the row itself owns a non-const Member, so casting it away here is
// valid. A missing caption throws instead of giving null.
MemberInstrumenter::Member& MemberInstrumenter::Find(const std::string& caption)
{
    if (const Member* member = FindMember(caption))
        return *const_cast<Member*>(member);
    throw std::out_of_range("There is no member " + Quoted(caption) + ".");
}

// Holds the value to the member's range as well as to its form.
void MemberInstrumenter::SetStoredValue(const std::string& caption, const std::string& stored)
{
    Set(caption, stored, true);
}

// For restoring a value read earlier: it may lie outside the range, as the object can have held
// such a value from the start. The form is still checked, and the callback still runs.
void MemberInstrumenter::PutBackStoredValue(const std::string& caption, const std::string& stored)
{
    Set(caption, stored, false);
}

void MemberInstrumenter::Set(const std::string& caption, const std::string& stored, bool check)
{
    Member& member = Find(caption);
    // The write comes before the callback, so the callback sees the new value. A refusal throws
    // from here, and the callback does not run.
    member.m_Write(stored, check);
    // A copy: the callback may remove the member's own row.
    const Callback callback = member.m_Callback;
    if (callback)
        callback();
}

// The texts are copied because the attributes die with the local document. Text that yields no
// root element gives an empty list.
std::vector<std::string> MemberInstrumenter::StoredParts(const std::string& stored)
{
    TiXmlDocument document;
    document.Parse(stored.c_str());
    std::vector<std::string> texts;
    if (TiXmlElement* root = document.RootElement())
        for (const TiXmlAttribute* part : Parts(root))
            texts.push_back(part->Value());
    return texts;
}

// Three parts 1, 2 and 3 give "1,2,3". Without any parts the input is returned as it came, so that
// a refusal can still show what was given.
std::string MemberInstrumenter::PartsText(const std::string& stored)
{
    std::string text;
    const std::vector<std::string> parts = StoredParts(stored);
    for (size_t i = 0; i < parts.size(); ++i)
        text += (i ? "," : "") + parts[i];
    return parts.empty() ? stored : text;
}

// Uses the member's present stored form as a template and replaces only its value attributes, so
// the element structure stays as the reader expects it. Whether the new values suit the member is
// decided later, when the result is written.
std::string MemberInstrumenter::StoredFromText(const Member& member, const std::string& text) const
{
    TiXmlDocument document;
    document.Parse(member.m_Read().c_str());
    TiXmlElement* root = document.RootElement();
    const std::vector<TiXmlAttribute*> parts = root ? Parts(root) : std::vector<TiXmlAttribute*>();
    // A value of one part (a text among them) is taken whole, commas and all.
    const std::vector<std::string> given = parts.size() == 1 ? std::vector<std::string>{text} : Split(text);
    // For a vector of three, "1,2" gives two parts against three and is refused. A missing root is
    // refused as well.
    if (!root || parts.size() != given.size())
        throw MemberValueRefused(member.m_sCaption, text, member.m_sForm);
    for (size_t i = 0; i < parts.size(); ++i)
        parts[i]->SetValue(given[i].c_str());
    // The root element alone is printed, not the document around it. The text is copied into the
    // returned string before the printer that owns it goes away.
    TiXmlPrinter printer;
    root->Accept(&printer);
    return printer.CStr();
}

// Runs the first action with this caption. An action registered with an empty function counts as
// found and does nothing; only an unknown caption throws.
void MemberInstrumenter::Press(const std::string& caption)
{
    for (const std::unique_ptr<Row>& row : m_Rows)
        if (!row->m_pMember && row->m_sAction == caption)
        {
            // A copy: the action may remove its own row.
            const Callback action = row->m_Action;
            if (action)
                action();
            // Returning at once matters: the action may have added or removed rows, so the loop
            // must not go on with its old position.
            return;
        }
    throw std::out_of_range("There is no action " + Quoted(caption) + ".");
}

Instrumenter::Handle MemberInstrumenter::AddMember(Member member)
{
    Row row;
    row.m_pMember = std::make_unique<Member>(std::move(member));
    return AddRow(std::move(row));
}

// The handle is the address of the row on the heap. The list holds pointers, so growing or erasing
// elsewhere does not move a row, and its handle stays valid until that row is removed.
Instrumenter::Handle MemberInstrumenter::AddRow(Row row)
{
    m_Rows.push_back(std::make_unique<Row>(std::move(row)));
    return m_Rows.back().get();
}

// The object answers by calling the Add methods of this instrumenter, so its rows join the same
// list after those already there.
void MemberInstrumenter::InstrumentObject(Instrumentable& object)
{
    object.Instrument(*this);
}

// The row gets no member, which is how GetActions and Press tell it from a value.
Instrumenter::Handle MemberInstrumenter::AddCallback(const std::string& name, Callback action)
{
    Row row;
    row.m_sAction = name;
    row.m_Action = std::move(action);
    return AddRow(std::move(row));
}

Instrumenter::Handle MemberInstrumenter::AddString(const std::string& name, std::wstring* value, Callback callback)
{
    return AddMember(TextMember(name, "string", value, std::move(callback)));
}

Instrumenter::Handle MemberInstrumenter::AddString(const std::string& name, std::string* value, Callback callback)
{
    return AddMember(TextMember(name, "string", value, std::move(callback)));
}

// No range test: 16 numbers that read back as given are accepted.
Instrumenter::Handle MemberInstrumenter::AddMatrix(const std::string& name, MatrixT<float, 4, 4>* value,
                                                   Callback callback)
{
    return AddMember(AddressMember(name, "matrix float 4x4", value, "16 numbers separated by commas",
                                   std::function<bool(const MatrixT<float, 4, 4>&)>(), {}, std::move(callback)));
}

Instrumenter::Handle MemberInstrumenter::AddMatrix(const std::string& name, MatrixT<float, 3, 3>* value,
                                                   Callback callback)
{
    return AddMember(AddressMember(name, "matrix float 3x3", value, "9 numbers separated by commas",
                                   std::function<bool(const MatrixT<float, 3, 3>&)>(), {}, std::move(callback)));
}

Instrumenter::Handle MemberInstrumenter::AddVector(const std::string& name, VectorT<double, 4>* value, Callback callback)
{
    return AddMember(VectorMember(name, value, std::move(callback)));
}

Instrumenter::Handle MemberInstrumenter::AddVector(const std::string& name, VectorT<double, 3>* value, Callback callback)
{
    return AddMember(VectorMember(name, value, std::move(callback)));
}

Instrumenter::Handle MemberInstrumenter::AddVector(const std::string& name, VectorT<double, 2>* value, Callback callback)
{
    return AddMember(VectorMember(name, value, std::move(callback)));
}

Instrumenter::Handle MemberInstrumenter::AddVector(const std::string& name, VectorT<int, 4>* value, Callback callback)
{
    return AddMember(VectorMember(name, value, std::move(callback)));
}

Instrumenter::Handle MemberInstrumenter::AddVector(const std::string& name, VectorT<int, 3>* value, Callback callback)
{
    return AddMember(VectorMember(name, value, std::move(callback)));
}

Instrumenter::Handle MemberInstrumenter::AddVector(const std::string& name, VectorT<int, 2>* value, Callback callback)
{
    return AddMember(VectorMember(name, value, std::move(callback)));
}

Instrumenter::Handle MemberInstrumenter::AddVector(const std::string& name, VectorT<float, 4>* value, Callback callback)
{
    return AddMember(VectorMember(name, value, std::move(callback)));
}

Instrumenter::Handle MemberInstrumenter::AddVector(const std::string& name, VectorT<float, 3>* value, Callback callback)
{
    return AddMember(VectorMember(name, value, std::move(callback)));
}

Instrumenter::Handle MemberInstrumenter::AddVector(const std::string& name, VectorT<float, 2>* value, Callback callback)
{
    return AddMember(VectorMember(name, value, std::move(callback)));
}

Instrumenter::Handle MemberInstrumenter::AddValue(const std::string& name, double* value, Callback callback)
{
    return AddMember(ValueMember(name, value, std::move(callback)));
}

Instrumenter::Handle MemberInstrumenter::AddValue(const std::string& name, float* value, Callback callback)
{
    return AddMember(ValueMember(name, value, std::move(callback)));
}

Instrumenter::Handle MemberInstrumenter::AddValue(const std::string& name, unsigned int* value, Callback callback)
{
    return AddMember(ValueMember(name, value, std::move(callback)));
}

Instrumenter::Handle MemberInstrumenter::AddValue(const std::string& name, int* value, Callback callback)
{
    return AddMember(ValueMember(name, value, std::move(callback)));
}

// There is no range test here; what does not read back as given is refused by ReadAsStored.
Instrumenter::Handle MemberInstrumenter::AddBool(const std::string& name, bool* value, Callback callback)
{
    return AddMember(AddressMember(name, "bool", value, "0 or 1", std::function<bool(const bool&)>(), {},
                                   std::move(callback)));
}

// The step is ignored in the ranged overloads, so a value between steps is accepted: with 0 to 10
// and a step of 5, 3 is taken.
Instrumenter::Handle MemberInstrumenter::AddRangedValue(const std::string& name, unsigned int* value,
                                                        unsigned int minimum, unsigned int maximum,
                                                        unsigned int /*step*/, Callback callback)
{
    return AddMember(RangedMember(name, value, minimum, maximum, std::move(callback)));
}

Instrumenter::Handle MemberInstrumenter::AddRangedValue(const std::string& name, float* value, float minimum,
                                                        float maximum, float /*step*/, Callback callback)
{
    return AddMember(RangedMember(name, value, minimum, maximum, std::move(callback)));
}

Instrumenter::Handle MemberInstrumenter::AddRangedValue(const std::string& name, int* value, int minimum, int maximum,
                                                        int /*step*/, Callback callback)
{
    return AddMember(RangedMember(name, value, minimum, maximum, std::move(callback)));
}

// Whole-number channels run from 0 to 255, so "255,0,0,255" is accepted and "256,0,0,255" is
// refused.
Instrumenter::Handle MemberInstrumenter::AddColor(const std::string& name, VectorT<int, 4>* value, Callback callback)
{
    return AddMember(ColorMember(name, value, std::move(callback)));
}

// Floating-point channels run from 0 to 1.
Instrumenter::Handle MemberInstrumenter::AddColor(const std::string& name, VectorT<float, 4>* value, Callback callback)
{
    return AddMember(ColorMember(name, value, std::move(callback)));
}

Instrumenter::Handle MemberInstrumenter::AddColor(const std::string& name, VectorT<int, 3>* value, Callback callback)
{
    return AddMember(ColorMember(name, value, std::move(callback)));
}

Instrumenter::Handle MemberInstrumenter::AddColor(const std::string& name, VectorT<float, 3>* value, Callback callback)
{
    return AddMember(ColorMember(name, value, std::move(callback)));
}

// No address is passed: the index lives in the member, and the caller learns of a new selection
// through the callback.
Instrumenter::Handle MemberInstrumenter::AddOption(const std::string& name, const std::vector<std::string>& options,
                                                   int selected, std::function<void(int)> callback)
{
    return AddMember(ChoiceMember(name, "option", options, selected, std::move(callback)));
}

Instrumenter::Handle MemberInstrumenter::AddOptionAlternative(const std::string& name,
                                                              const std::vector<std::string>& options, int selected,
                                                              std::function<void(int)> callback)
{
    return AddMember(ChoiceMember(name, "option alternative", options, selected, std::move(callback)));
}

Instrumenter::Handle MemberInstrumenter::AddMultiOption(const std::string& name,
                                                        const std::vector<std::string>& options,
                                                        std::vector<unsigned int>* selected, Callback callback)
{
    // With no options, count - 1 would wrap around to the largest unsigned int, so the range is
    // left empty.
    const unsigned int count = static_cast<unsigned int>(options.size());
    const std::string range = count == 0 ? std::string() : Range(0u, count - 1);
    // Only the bounds are tested: with three options, 0 and 2 pass and 3 is refused, while an
    // empty or repeated selection passes. The count is fixed at registration.
    std::function<bool(const std::vector<unsigned int>&)> inRange = [count](const std::vector<unsigned int>& chosen) {
        for (unsigned int index : chosen)
            if (index >= count)
                return false;
        return true;
    };
    Member member = AddressMember(name, "multi-option", selected,
                                  "the numbers of its options " + range + " separated by commas: " + OptionList(options),
                                  std::move(inRange), range, std::move(callback));
    // AddressMember knows nothing of options, so they are added before the member is handed over.
    member.m_Options = options;
    return AddMember(std::move(member));
}

Instrumenter::Handle MemberInstrumenter::AddDictionary(const std::string& name, Dictionary* value, Callback callback)
{
    // The pane shows no row for a missing dictionary.
    if (!value)
        return AddRow(Row());
    return AddMember(AddressMember(name, "dictionary", value, "the keys and values of a dictionary",
                                   std::function<bool(const Dictionary&)>(), {}, std::move(callback)));
}

// The wildcard is not used, and neither the file's existence nor its ending is checked: the name
// is handled as plain text.
Instrumenter::Handle MemberInstrumenter::AddFile(const std::string& name, std::wstring* fileName,
                                                 std::wstring /*wildcard*/, Callback callback)
{
    return AddMember(TextMember(name, "file", fileName, std::move(callback)));
}

// Leaves an empty row, which GetMembers and GetActions do not list, but which still gives the
// caller a handle to hide, show or remove.
Instrumenter::Handle MemberInstrumenter::AddOpenButton(const std::string& /*name*/, std::wstring /*target*/)
{
    return AddRow(Row());
}

Instrumenter::Handle MemberInstrumenter::AddInfoText(const std::string& /*text*/)
{
    return AddRow(Row());
}

Instrumenter::Handle MemberInstrumenter::AddLabel(const std::string& /*name*/, const std::string& /*text*/)
{
    return AddRow(Row());
}

Instrumenter::Handle MemberInstrumenter::AddMultiLineText(const std::string& name, std::wstring* value,
                                                          Callback callback)
{
    return AddMember(TextMember(name, "multi-line text", value, std::move(callback)));
}

Instrumenter::Handle MemberInstrumenter::AddMultiLineText(const std::string& name, std::string* value,
                                                          Callback callback)
{
    return AddMember(TextMember(name, "multi-line text", value, std::move(callback)));
}

Instrumenter::Handle MemberInstrumenter::AddWindow(const std::string& /*name*/, void* /*nativeWindow*/)
{
    return AddRow(Row());
}

// Sets a flag only: a hidden member is still listed and can still be set. An unknown handle
// changes nothing.
void MemberInstrumenter::HideInstrument(Handle handle)
{
    for (const std::unique_ptr<Row>& row : m_Rows)
        if (row.get() == handle)
            row->m_bHidden = true;
}

void MemberInstrumenter::ShowInstrument(Handle handle)
{
    for (const std::unique_ptr<Row>& row : m_Rows)
        if (row.get() == handle)
            row->m_bHidden = false;
}

// An unknown or already removed handle counts as not hidden.
bool MemberInstrumenter::IsInstrumentHidden(Handle handle)
{
    for (const std::unique_ptr<Row>& row : m_Rows)
        if (row.get() == handle)
            return row->m_bHidden;
    return false;
}

// Destroys the row with its member and closures, so pointers from GetMembers to that member become
// invalid. A callback or action may call this for its own row, as Set and Press run copies.
void MemberInstrumenter::RemoveInstrument(Handle handle)
{
    for (auto row = m_Rows.begin(); row != m_Rows.end(); ++row)
        if (row->get() == handle)
        {
            // Erasing invalidates the iterator, so the loop ends here; a handle belongs to one row
            // at most.
            m_Rows.erase(row);
            return;
        }
}
} // namespace Ulvo
