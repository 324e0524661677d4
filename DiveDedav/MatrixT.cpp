// The 4x4 matrix inverse by Gauss-Jordan elimination.
#include "DiveDedav/MatrixT.h"

#include <cmath>
#include <stdexcept>
#include <utility>

namespace Ulvo
{
// Works on the four lines of four consecutive elements. In column-major storage the
// lines are columns, so this inverts the transpose, whose result read back in the same
// storage is the inverse of m.
MatrixT<float, 4, 4> InvertMatrix44(const MatrixT<float, 4, 4>& m)
{
    float w[4][4];
    float r[4][4];
    for (int i = 0; i < 4; ++i)
        for (int k = 0; k < 4; ++k)
        {
            w[i][k] = m[4 * i + k];
            r[i][k] = i == k ? 1.0f : 0.0f;
        }

    for (int i = 0; i < 4; ++i)
    {
        // The pivot is the last line whose magnitude beats the diagonal's, not the largest.
        const float d = std::fabs(w[i][i]);
        int pivot = i;
        for (int j = i + 1; j < 4; ++j)
            if (std::fabs(w[j][i]) > d)
                pivot = j;
        if (pivot != i)
        {
            std::swap(w[i], w[pivot]);
            std::swap(r[i], r[pivot]);
        }

        if (w[i][i] == 0.0f)
            throw std::runtime_error("Matrix is singular");

        const float diagonal = w[i][i];
        for (int k = 0; k < 4; ++k)
        {
            w[i][k] /= diagonal;
            r[i][k] /= diagonal;
        }

        for (int j = 0; j < 4; ++j)
        {
            if (j == i)
                continue;
            const float f = w[j][i];
            for (int k = 0; k < 4; ++k)
            {
                w[j][k] -= f * w[i][k];
                r[j][k] -= f * r[i][k];
            }
        }
    }

    MatrixT<float, 4, 4> result;
    for (int i = 0; i < 4; ++i)
        for (int k = 0; k < 4; ++k)
            result[4 * i + k] = r[i][k];
    return result;
}
} // namespace Ulvo
