// "Mouse.ScreenPos": the cursor's position on the screen.
#include "DiveDedav/FilterRegistrar.h"
#include "MousePosition.h"

namespace DivededavSceneFilterPack
{
using namespace Ulvo::DiveDedav;

// Flags "PosX" and "PosY" in the runs in which the cursor stands elsewhere than at the last run.
class FilterMousePosGlobal : public Filter
{
public:
    FilterMousePosGlobal(Ulvo::Core& core, const std::string& name) : Filter(core, name, name) {}
    ~FilterMousePosGlobal() override {}

    void CreatePorts() override { m_Outputs.Create(*this); }
    void Serialize(Serialization::Serializer& serializer) override { m_Outputs.Serialize(serializer); }

    void Execute(ScopeExecuter&) override
    {
        int x = 0, y = 0;
        ReadCursorPosition(x, y);
        m_Outputs.Put(x, y);
    }

private:
    PositionOutputs m_Outputs;
};

namespace
{
const FilterRegistrar s_Registrar(FilterDesc("Mouse.ScreenPos", "src\\FilterMousePosGlobal",
                                             "For retrieving the global mouse position", "Mouse;Position;",
                                             MakeFilterFactory<FilterMousePosGlobal>()));
} // namespace
} // namespace DivededavSceneFilterPack
