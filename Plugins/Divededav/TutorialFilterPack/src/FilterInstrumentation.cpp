// A filter that shows every kind of parameter the parameter pane offers: one member of each value
// kind bound to its widget, all of them saved, and one float on the output "Const".
#include "DiveDedav/DefaultPorts.h"
#include "DiveDedav/Dictionary.h"
#include "DiveDedav/Filter.h"
#include "DiveDedav/FilterRegistrar.h"
#include "DiveDedav/Instrumenter.h"
#include "DiveDedav/MatrixT.h"
#include "DiveDedav/Serializer.h"
#include "DiveDedav/VectorT.h"

#include <memory>
#include <string>
#include <vector>

namespace Tutorial
{
// Binds member variables to the widgets of a parameter pane, stores them with the blueprint and
// publishes one of them on a float output. The members are the only link between the steps:
// Instrument hands their addresses to the pane, Serialize reads or fills them, and Execute gives
// the port the address of m_fValue. An edit in the pane therefore needs no further call to reach
// the output; the next run delivers it. The port handle has to be bound, by CreatePorts or by a
// load, before Execute dereferences it.
class FilterInstrumenterDemo : public Ulvo::DiveDedav::Filter
{
public:
    // The output depends on m_fValue alone, which no run alters; only the pane or a load does.
    bool ChangesByItself() const override { return false; }
    FilterInstrumenterDemo(Ulvo::Core& core, const std::string& name) : Filter(core, name, "Double-Click Me")
    {
        // These entries exist before any load or edit, so the dictionary row of a new filter has
        // something to show.
        m_Dictionary[L"Blabla"] = L"Something 0";
        m_Dictionary[L"Blabla2"] = L"Something 1";
    }
    ~FilterInstrumenterDemo() override = default;

    // "fValue" is handed on as new in every run.
    void Execute(Ulvo::DiveDedav::ScopeExecuter&) override { (*m_hOut).SetData(&m_fValue, true); }

    // The strings are the keys under which the values stand in a saved file. Renaming one cuts
    // existing files off from that member.
    void Serialize(Ulvo::DiveDedav::Serialization::Serializer& serializer) override
    {
        using Ulvo::Serialization::Serialize;
        // The handle is saved along with the values: on loading, the blueprint recreates the port
        // and the handle finds it by its id.
        serializer.Serialize("Out0", m_hOut);
        serializer.Serialize("fValue", m_fValue);
        serializer.Serialize("dValue", m_dValue);
        serializer.Serialize("iValue", m_iValue);
        serializer.Serialize("uiValue", m_uiValue);
        serializer.Serialize("fRangedValue", m_fRangedValue);
        serializer.Serialize("fRangedValue2", m_fRangedValue2);
        serializer.Serialize("iRangedValue", m_iRangedValue);
        serializer.Serialize("uiRangedValue", m_uiRangedValue);
        serializer.Serialize("Switch", m_bSwitch);
        // The unqualified calls need the using-declaration above. Without it the name would
        // resolve to this one-argument member function, and the calls with three arguments would
        // not compile.
        Serialize(serializer, "vVec2f", m_vVec2f);
        Serialize(serializer, "vVec3f", m_vVec3f);
        Serialize(serializer, "vVec4f", m_vVec4f);
        Serialize(serializer, "vVec2i", m_vVec2i);
        Serialize(serializer, "vVec3i", m_vVec3i);
        Serialize(serializer, "vVec4i", m_vVec4i);
        Serialize(serializer, "vCol3f", m_vCol3f);
        Serialize(serializer, "vCol3i", m_vCol3i);
        Serialize(serializer, "vCol4f", m_vCol4f);
        Serialize(serializer, "vCol4i", m_vCol4i);
        serializer.Serialize("str1", m_sStr1);
        serializer.Serialize("str2", m_sStr2);
        Serialize(serializer, "Matrix33", m_Matrix33);
        Serialize(serializer, "Matrix44", m_Matrix44);
        // The list is stored next to its selected index, so a loaded index refers to the list it
        // was saved with.
        serializer.SerializeVector("Options", m_vOptions, "Item");
        serializer.Serialize("SelectedOption", m_iSelectedOption);
        serializer.SerializeVector("Options2", m_vOptions2, "Item");
        serializer.Serialize("SelectedOption2", m_iSelectedOption2);
        serializer.SerializeVector("MultiOption", m_vMultiOption, "Item");
        serializer.SerializeVector("MultiOptionSelection", m_vMultiOptionSelection, "Item");
        // The cast selects the overload for a map of wide strings. Being a cast to a reference it
        // makes no copy, so loaded entries land in m_Dictionary itself.
        serializer.Serialize("Dictionary", static_cast<std::map<std::wstring, std::wstring>&>(m_Dictionary));
        serializer.Serialize("Filename", m_sFilename);
    }

    void CreatePorts() override
    {
        // AddPort also binds m_hOut to the new port, which is what lets Execute reach it.
        AddPort(m_hOut, std::make_unique<Ulvo::FloatPort>(Ulvo::DiveDedav::PortSettings(Ulvo::DiveDedav::Source, "Const")));
    }

    // The rows hold addresses of members, so the filter must live as long as the pane uses them.
    // An empty callback is enough where the bound value is simply read later, in Execute or
    // Serialize.
    void Instrument(Ulvo::Instrumenter& instrumenter) override
    {
        instrumenter.AddCallback("Press Me", [this] { DoNothing(); });
        instrumenter.AddBool("Switch", &m_bSwitch, {});
        instrumenter.AddString("Value String", &m_sStr1, {});
        instrumenter.AddString("Value WString", &m_sStr2, {});
        instrumenter.AddValue("Value Float", &m_fValue, {});
        instrumenter.AddValue("Value Double", &m_dValue, {});
        instrumenter.AddValue("Value Int", &m_iValue, {});
        instrumenter.AddValue("Value Unsigned Int", &m_uiValue, {});
        // The start value 0.001 is inside the range but below the first step of 0.01.
        instrumenter.AddRangedValue("Ranged Value Float (0...0.1)", &m_fRangedValue, 0.0f, 0.1f, 0.01f, {});
        instrumenter.AddRangedValue("Ranged Value Float (0...100)", &m_fRangedValue2, 0.0f, 100.0f, 1.0f,
                                    [this] { DoNothing(); });
        // Opening the pane changes nothing saved: a new filter starts inside the sliders' ranges,
        // and a loaded value outside them stays until the user moves a slider.
        instrumenter.AddRangedValue("Ranged Value Int (20...50)", &m_iRangedValue, 20, 50, 1, {});
        // This slider edits the same member as the one before, only more coarsely. The start value
        // 37 is 17 steps of 1 above 20, but here it falls between the positions 36 and 38.
        instrumenter.AddRangedValue("Ranged Value Int (20...50 step 2)", &m_iRangedValue, 20, 50, 2, {});
        // Counting from 3 in steps of 2 meets the upper end exactly: ten steps lead to 23.
        instrumenter.AddRangedValue("Ranged Value UInt (3...23 step 2)", &m_uiRangedValue, 3u, 23u, 2u, {});
        // Colours and vectors share the same C++ types, so the method called, not the type of the
        // member, decides which widget appears.
        instrumenter.AddColor("Color3f", &m_vCol3f, {});
        instrumenter.AddColor("Color3i", &m_vCol3i, {});
        instrumenter.AddColor("Color4f", &m_vCol4f, {});
        instrumenter.AddColor("Color4i", &m_vCol4i, {});
        instrumenter.AddVector("Vec2f", &m_vVec2f, {});
        instrumenter.AddVector("Vec3f", &m_vVec3f, {});
        instrumenter.AddVector("Vec4f", &m_vVec4f, {});
        instrumenter.AddVector("Vec2i", &m_vVec2i, {});
        instrumenter.AddVector("Vec3i", &m_vVec3i, {});
        instrumenter.AddVector("Vec4i", &m_vVec4i, {});
        instrumenter.AddMatrix("Matrix33", &m_Matrix33, {});
        instrumenter.AddMatrix("Matrix44", &m_Matrix44, {});
        // The index is passed without an address, unlike the values above, and the callback stores
        // the choice: picking "Option 3" sets m_iSelectedOption to 2.
        instrumenter.AddOption("Option", m_vOptions, m_iSelectedOption,
                               [this](int index) { m_iSelectedOption = index; });
        instrumenter.AddOptionAlternative("Option Alternative", m_vOptions, m_iSelectedOption, {});
        instrumenter.AddMultiOption("Multi-Option", m_vMultiOption, &m_vMultiOptionSelection, {});
        instrumenter.AddDictionary("Dictionary", &m_Dictionary, {});
        // The patterns are separated by semicolons, here for two kinds of image file.
        instrumenter.AddFile("Some FileName", &m_sFilename, L"*.bmp;*.jpg", {});
        instrumenter.AddMultiLineText("MyText", &m_wsMyText, {});
        instrumenter.AddMultiLineText("MyText2", &m_sMyText2, {});
        instrumenter.AddInfoText("Some Info Text. Nice for documentation of your Filter");
        // The first button has the same label, so the handle is kept to tell the two apart.
        const Ulvo::Instrumenter::Handle button = instrumenter.AddCallback("Press Me", {});
        // The pane outlives its own callbacks, so the flip acts on the pane that built it.
        Ulvo::Instrumenter* pane = &instrumenter;
        // Both captures are copies because the locals are gone by the time the button is pressed.
        // A press hides a visible button and the next one shows it again.
        instrumenter.AddCallback("Press Me To flip the above button", [pane, button] {
            if (pane->IsInstrumentHidden(button))
                pane->ShowInstrument(button);
            else
                pane->HideInstrument(button);
        });
    }

private:
    // Gives the first button and the second float slider a callback to run without any effect on
    // the filter.
    void DoNothing() {}

    Ulvo::DiveDedav::PortHandle<Ulvo::FloatPort> m_hOut;

    // The output port is given this member's address, so the value must not move into a local of
    // Execute, which would be gone when a receiver reads it.
    float m_fValue = 4.5f;
    double m_dValue = 19.83111;
    int m_iValue = 17;
    unsigned int m_uiValue = 2;
    float m_fRangedValue2 = 0.0f;
    float m_fRangedValue = 0.001f;
    // Starts at the lower end of its slider.
    unsigned int m_uiRangedValue = 3;
    // The value its sliders start from, inside their range.
    int m_iRangedValue = 37;
    bool m_bSwitch = true;
    Ulvo::Vector3f m_vCol3f{{1, 0, 0}};
    Ulvo::Vector3i m_vCol3i{{11, 10, 19}};
    Ulvo::Vector4f m_vCol4f{{0, 1, 0, 1}};
    Ulvo::Vector4i m_vCol4i{{100, 200, 150, 80}};
    Ulvo::Vector2f m_vVec2f{{11, 10}};
    Ulvo::Vector3f m_vVec3f{{11, 10, 19}};
    Ulvo::Vector4f m_vVec4f{{11, 10, 19, 83}};
    Ulvo::Vector2i m_vVec2i{{11, 10}};
    Ulvo::Vector3i m_vVec3i{{11, 10, 19}};
    Ulvo::Vector4i m_vVec4i{{11, 10, 19, 83}};
    std::string m_sStr1 = "SomeString";
    std::wstring m_sStr2 = L"SomeString 2";
    Ulvo::Matrix33f m_Matrix33 = Ulvo::Matrix33f::Identity();
    Ulvo::Matrix44f m_Matrix44 = Ulvo::Matrix44f::Identity();
    std::vector<std::string> m_vOptions = {"Option 1", "Option 2", "Option 3"};
    int m_iSelectedOption = 0;
    std::vector<std::string> m_vOptions2 = {"Other Option 1", "Other Option 2", "Other Option 3"};
    int m_iSelectedOption2 = 1;
    std::vector<std::string> m_vMultiOption = {"Option 1", "Option 2", "Option 3"};
    // Positions in m_vMultiOption, counted from 0: 0 and 2 stand for "Option 1" and "Option 3".
    std::vector<unsigned int> m_vMultiOptionSelection = {0, 2};
    Ulvo::Dictionary m_Dictionary;
    std::wstring m_sFilename;
    std::wstring m_wsMyText;
    std::string m_sMyText2;
};

namespace
{
// Constructing this object puts the filter's record on the library's list, from which the
// plug-in's entry registers it. The unnamed namespace lets the other filter sources use the same
// variable name.
const Ulvo::DiveDedav::FilterRegistrar s_Registrar(Ulvo::DiveDedav::FilterDesc(
    "Tutorial.Instrumentation", "src\\FilterInstrumentation.cpp", "Tutorial on instrumentation for Divededav Filter",
    "Tutorial;", Ulvo::DiveDedav::MakeFilterFactory<FilterInstrumenterDemo>()));
} // namespace
} // namespace Tutorial
