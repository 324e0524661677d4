// "TextToVectorOfFloat": typed text read into a list of floats.
#include "support/TextListFilterTests.h"

namespace UlvoTest
{
// Runs every test of the TextListFilterTest suite once, with this single parameter set, under
// names starting "TextToVectorOfFloat/". The values are positional, so their order matters; the
// text "0.001, 1" pairs with the floats 0.001f and 1.0f, so change both together.
INSTANTIATE_TEST_SUITE_P(TextToVectorOfFloat, TextListFilterTest,
                         ::testing::Values(TextListFilterKind{L"InversePerspective",
                                                              "TextToVectorOfFloat",
                                                              "vector<float>",
                                                              "Input string",
                                                              false,
                                                              "0.001, 1",
                                                              {0.001f, 1.0f},
                                                              {"Out", "Text"}}));
} // namespace UlvoTest
