// The research plug-ins whose rendering filters the tests here check, by their staged stems.
#pragma once

#include <string>
#include <vector>

namespace ResearchPlugins
{
inline const std::vector<std::wstring>& Stems()
{
    static const std::vector<std::wstring> stems = {L"ControlFlowFilter", L"EssentialFilters",
                                                    L"TutorialFilterPack", L"InversePerspective",
                                                    L"InversePerspectiveTextured", L"FilterInversePerspective",
                                                    L"FilterFrustumDisplay",
                                                    L"StochasticShading", L"FilterAmbientOcclusion",
                                                    L"FilterOcclusionVariant", L"TextToVector"};
    return stems;
}
} // namespace ResearchPlugins
