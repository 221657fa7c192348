// The multilinear interpolation grid on its own.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "cmykprofileinterpolation.h"
#include "multilinearinterpolation.h"

namespace {

using tarvexplugin::MultiLinearInterpolation;

// A smooth but non-linear function of four inputs with three outputs.
class Curved : public MultiLinearInterpolation {
public:
    // Counts Evaluate calls. The tests use it to see how many table points Setup sampled, and that
    // it sampled none when the table was refused.
    int calls = 0;
    // Static, so the tests can compute expected values directly without going through the grid.
    static void F(const double* p, double* out)
    {
        // The product, square root and product terms make F non-linear, so only grid points, not
        // points between them, can match it exactly.
        out[0] = p[0] * p[1] / 255.0 + p[3];
        out[1] = std::sqrt(p[2] + 1.0) * 10.0;
        out[2] = p[0] - p[1] + p[2] * p[3] / 100.0;
    }

protected:
    void Evaluate(const double* point, double* out) override
    {
        ++calls;
        F(point, out);
    }
};

TEST(Grid, TableThatCannotBeMadeGivesTheMinimum)
{
    Curved grid;
    EXPECT_FALSE(grid.IsReady());
    // The test expects every output to equal 5, the fourth argument and low end of the range, when
    // the table cannot be built.
    grid.Setup(4, 3, 70000, 5, 10);  // 70000^4 points: far beyond any block
    EXPECT_FALSE(grid.IsReady());
    EXPECT_EQ(grid.calls, 0);
    double in[4] = {6, 7, 8, 9}, out[3] = {-1, -1, -1};
    grid.Interpolate(in, out);
    for (double v : out)
        EXPECT_EQ(v, 5);
}

TEST(Grid, GridPointsReproduceTheTableExactly)
{
    Curved grid;
    grid.Setup(4, 3, 12, 0, 255);
    ASSERT_TRUE(grid.IsReady());
    // One Evaluate per grid point: 12^4 = 20736 calls.
    EXPECT_EQ(grid.calls, 12 * 12 * 12 * 12);
    // Twelve points spanning 0..255 leave 11 intervals, about 23.18 apart.
    const double step = 255.0 / 11;
    for (int i = 0; i < 12 * 12 * 12 * 12; i += 7) {
        double p[4];
        // Reads i as four base-12 digits, lowest first, one per axis; for example i = 13 gives p =
        // {step, step, 0, 0}.
        int rest = i;
        for (double& v : p) {
            v = step * (rest % 12);
            rest /= 12;
        }
        double expected[3], out[3];
        Curved::F(p, expected);
        grid.Interpolate(p, out);
        for (int k = 0; k < 3; ++k)
            EXPECT_DOUBLE_EQ(out[k], expected[k]) << i;
    }
}

TEST(Grid, InputsOutsideTheRangeClampToTheEnds)
{
    Curved grid;
    grid.Setup(4, 3, 12, 0, 255);
    const double step = 255.0 / 11;
    // Values below 0 clamp to the first point, and values above 255 clamp to the last (11 * step =
    // 255).
    const struct { double in; double at; } cases[] = {{-5, 0}, {0, 0}, {255, 11 * step}, {1000, 11 * step}};
    for (const auto& c : cases) {
        double in[4] = {c.in, c.in, c.in, c.in}, at[4] = {c.at, c.at, c.at, c.at}, out[3], expected[3];
        Curved::F(at, expected);
        grid.Interpolate(in, out);
        for (int k = 0; k < 3; ++k)
            EXPECT_DOUBLE_EQ(out[k], expected[k]) << c.in;
    }
}

TEST(Grid, LinearFunctionsInterpolateExactlyBetweenPoints)
{
    class Linear : public MultiLinearInterpolation {
    protected:
        // The function is linear in each input, so multilinear interpolation reproduces it between
        // points; the tolerance only absorbs rounding.
        void Evaluate(const double* p, double* out) override { out[0] = 2 * p[0] - p[1] + 0.5 * p[2]; }
    } grid;
    // Five points over 10..50 put a grid point every 10 units.
    grid.Setup(3, 1, 5, 10, 50);
    for (double a : {10.0, 12.5, 33.3, 49.9})
        for (double b : {11.0, 27.0})
            for (double c : {44.4, 10.0}) {
                double in[3] = {a, b, c}, out[1];
                grid.Interpolate(in, out);
                EXPECT_NEAR(out[0], 2 * a - b + 0.5 * c, 1e-9);
            }
}

TEST(Grid, CmykEvaluateScales16BitInputs)
{
    // The callback captures nothing, so it records what it was given in a static; clear() empties
    // it for a rerun in the same process.
    static std::vector<std::vector<int>> seen;
    seen.clear();
    ColorServicesInfo info{};
    qvPluginFrame::CmykProfileInterpolation grid(
        [](ColorServicesInfo* i) -> OSErr {
            seen.push_back({i->colorComponents[0], i->colorComponents[1], i->colorComponents[2],
                            i->colorComponents[3]});
            // Every table entry gets the same 1, 2, 3, so any interpolated point must return those
            // values.
            i->colorComponents[0] = 1;
            i->colorComponents[1] = 2;
            i->colorComponents[2] = 3;
            return 0;
        },
        16, 8);
    grid.SetColorServicesInfo(&info);
    // Two points per axis on four axes make 16 corner evaluations; the 16-bit ends 0 and 32768
    // reach the callback as 0 and 255.
    grid.Setup(4, 3, 2, 0, 32768);
    ASSERT_EQ(seen.size(), 16u);
    EXPECT_EQ(seen[0], (std::vector<int>{0, 0, 0, 0}));
    EXPECT_EQ(seen[15], (std::vector<int>{255, 255, 255, 255}));
    double in[4] = {100, 200, 300, 400}, out[3];
    grid.Interpolate(in, out);
    EXPECT_NEAR(out[0], 1, 1e-6);
    EXPECT_NEAR(out[2], 3, 1e-6);
}

}  // namespace
