// "OpenGL.SetVSynch": switches vertical synchronisation of its context's drawable on or off when
// the graph runs.
#include "DiveDedav/FilterRegistrar.h"
#include "DiveDedav/Instrumenter.h"
#include "DiveDedav/Serializer.h"
#include "GLRenderDevice/FilterKit/BaseFilter.h"
#include "Platform/X11GL.h"

#include <string>

namespace DivededavGLFilterPack
{
using namespace Ulvo::DiveDedav;

// No ports. Stored: "bIsEnabled" only (not the device and context). The pane: the device and
// context, a note that the driver's own setting wins, and "V-Sync enabled".
//
// The apply flag is set at construction and by the check box. A run that finds it set asks the
// platform layer for swap interval 1 (enabled) or 0 on the current drawable, through
// GLX_EXT_swap_control or GLX_MESA_swap_control; without either, or without the extension's entry
// point, no call is made. The flag is cleared either way, so the next attempt comes with the next
// change of the check box. The filter keeps no GL object.
class FilterSetVSynch : public Ulvo::OpenGL::BaseFilter
{
public:
    bool ChangesByItself() const override { return false; }
    FilterSetVSynch(Ulvo::Core& core, const std::string& name) : BaseFilter(core, name, name) {}
    ~FilterSetVSynch() override {}

    void Serialize(Serialization::Serializer& serializer) override { serializer.Serialize("bIsEnabled", bIsEnabled); }

    void CreatePorts() override {}

    void Instrument(Ulvo::Instrumenter& pane) override
    {
        BaseFilter::Instrument(pane);
        pane.AddInfoText("Please mind, that the driver settings in the Control Panel have priority.");
        pane.AddBool("V-Sync enabled", &bIsEnabled, [this] { m_bApply = true; });
    }

    void InitResources(Ulvo::OpenGL::Device&, Ulvo::OpenGL::Context&) override {}

    void ExecuteGL(ScopeExecuter&) override
    {
        if (!m_bApply)
            return;
        Ulvo::Platform::SetSwapIntervalOfCurrentDrawable(bIsEnabled ? 1 : 0);
        m_bApply = false;
    }

private:
    bool m_bApply = true;
    bool bIsEnabled = false;
};

namespace
{
const FilterRegistrar s_Registrar(FilterDesc("OpenGL.SetVSynch", "src\\FilterSetVSynch.cpp", "Some Description",
                                             "Some Keywords", MakeFilterFactory<FilterSetVSynch>()));
} // namespace
} // namespace DivededavGLFilterPack
