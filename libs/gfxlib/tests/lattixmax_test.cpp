// LattixMax: the chain it builds for each scale, the parameters it hands
// its stages, and what the whole graph renders, on the processor and with
// the network on an OpenCL device.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "basalt/thread.h"
#include "gfxlib/downsampler.h"
#include "gfxlib/filterdescriptor.h"
#include "gfxlib/filterparams.h"
#include "gfxlib/lattixmax.h"
#include "gfxlib/mphview2.h"
#include "gfxlib/neuralenlarge.h"
#include "gfxlib/openclnetwork.h"
#include "gfxlib/reducejpegartifacts.h"
#include "support/image_difference.h"
#include "support/mt_fixture.h"
#include "support/opencl_platform.h"

namespace gfx::test {
namespace {

using basalt::Rect;

using ParamSetter = std::function<void(FilterParams&)>;

// A host for inspecting the graph without running it.
class GraphHost : public GfxFilterHost {
public:
    // Tests LattixMax, a combined filter that builds a chain of sub-filters suited to each scale.
    // Graph pairs a host that has no inputs with a LattixMax, sets geometry and parameters, and
    // calls BuildSubFilters. It reads the chain back by walking the connection list from the
    // connection without a source up to the filter itself, naming each stage. Tests check the
    // descriptor, the twelve sub-filters and the stages each scale uses, then the parameters and
    // geometry given to the stages. Others render the whole graph on one or more threads and with
    // the network on an OpenCL device.
    GraphHost() : GfxFilterHost(LattixMax::kDescriptor) {}
    // Returns null for every input; Graph only builds and inspects the chain and never renders.
    ImageAccessor* GetInput(int32_t, int32_t) override { return nullptr; }
};

struct Graph {
    GraphHost host;
    std::unique_ptr<LattixMax> filter;

    // The thread index goes to the filter, and TwelveStagesInOrder expects it on every sub-filter.
    explicit Graph(int32_t threadIndex = -1)
        : filter(static_cast<LattixMax*>(CreateGfxFilter<LattixMax>(&host, threadIndex)))
    {
    }

    // Geometry and parameters, then the chain for them.
    void Build(double sw, double sh, int dw, int dh, const ParamSetter& set = nullptr, double sx = 0.0,
               double sy = 0.0, int dx = 0, int dy = 0)
    {
        // Geometry is set first, so a setter can still override any parameter afterwards.
        SetScalerGeometry(host.GetParams(), dx, dy, dw, dh, sx, sy, sw, sh);
        if (set)
            set(host.GetParams());
        // Rebuilds the chain from the current parameters; one Graph may be built again with new
        // values.
        filter->BuildSubFilters();
    }

    std::string Name(const GfxFilter* stage) const
    {
        // Artifact stages are named A1 onwards by index.
        for (int32_t i = 0; i < LattixMax::kArtifactStages; ++i) {
            if (stage == filter->GetArtifactStage(i))
                return "A" + std::to_string(i + 1);
        }
        const std::map<const GfxFilter*, std::string> names = {
            {filter->GetFirstDownSampler(), "Down1"}, {filter->GetNeuralStage(), "Neural"},
            {filter->GetSecondDownSampler(), "Down2"}, {filter->GetScaler(), "Scaler"},
            {filter->GetUnsharpMasking(), "Usm"},      {filter->GetFilmGrain(), "Grain"},
            {filter->GetDummy(), "Dummy"},             {filter.get(), "Out"}};
        const auto it = names.find(stage);
        // Any stage not listed is shown as "?".
        return it == names.end() ? "?" : it->second;
    }

    // The stages from the graph's input to its output, as the connection
    // list links them; every stage must feed exactly the next one.
    std::vector<std::string> Chain() const
    {
        std::vector<std::string> chain;
        const CombinedGfxFilter::ConnectionInfo* c = nullptr;
        // Looks for the first connection without a source, the edge from the graph's input; the
        // loop also ends when GetConnection returns null.
        for (int32_t i = 0; (c = filter->GetConnection(i)) != nullptr; ++i)
            if (!c->source)
                break;
        // No such edge, as with degenerate geometry, gives an empty chain.
        if (!c)
            return chain;
        EXPECT_EQ(c->sourceInput, 0);
        const GfxFilter* stage = c->destination;
        // The guard stops after 20 steps, so a cycle in the connections cannot hang the test.
        for (int guard = 0; stage != filter.get() && guard < 20; ++guard) {
            chain.push_back(Name(stage));
            const CombinedGfxFilter::ConnectionInfo* next = nullptr;
            int feeds = 0;
            // Counts the connections leaving this stage; exactly one is expected.
            for (int32_t i = 0; (c = filter->GetConnection(i)) != nullptr; ++i) {
                if (c->source == stage) {
                    next = c;
                    ++feeds;
                }
            }
            EXPECT_EQ(feeds, 1) << Name(stage);
            if (!next)
                return chain;
            EXPECT_EQ(next->destinationInput, 0);
            stage = next->destination;
        }
        return chain;
    }

    FilterParams& Of(GfxFilter* stage) const { return stage->GetParams(); }
};

ParamSetter Set(const std::string& name, double value)
{
    // The name is captured by value because the setter is called after this function returns.
    return [=](FilterParams& p) { p.SetDoubleByName(name.c_str(), value); };
}

ParamSetter Both(ParamSetter a, ParamSetter b)
{
    // a runs before b, so b wins where both set the same name.
    return [=](FilterParams& p) {
        a(p);
        b(p);
    };
}

// ---- descriptor and stages ----

TEST(LattixMaxDescriptor, IdentityFlagAndParameters)
{
    FilterDefinition definition(LattixMax::kDescriptor);
    EXPECT_EQ(definition.GetId(), 0xA002);
    EXPECT_EQ(definition.GetName(), "Lattix Max");
    EXPECT_TRUE(definition.HasFlag(FilterFlagCustomPartition));

    FilterParams params(definition.GetParamsText());
    EXPECT_EQ(params.GetCount(), 20);
    EXPECT_DOUBLE_EQ(params.GetDoubleByName("Reduce Artifacts"), 25.0);
    EXPECT_DOUBLE_EQ(params.GetDoubleByName("Sharpness"), 100.0);
    EXPECT_DOUBLE_EQ(params.GetDoubleByName("Film Grain"), 0.0);
    EXPECT_EQ(params.GetIntByName("Type"), 0);
    EXPECT_DOUBLE_EQ(params.GetDoubleByName("OCLSpeedRatio"), 1.0);
    // The three declared with the capitalised type word are integers too.
    for (const char* name : {"OCLNeuralOptimalEvals", "OCLNeuralMinimalEvals", "OCLNeuralChunkSize"})
        EXPECT_EQ(params.GetType(params.FindParam(name)), ParamInt) << name;
    EXPECT_EQ(params.GetIntByName("OCLNeuralOptimalEvals"), 1024);
    EXPECT_EQ(params.GetIntByName("OCLNeuralMinimalEvals"), 256);
    EXPECT_EQ(params.GetIntByName("OCLNeuralChunkSize"), 256);
    EXPECT_EQ(params.GetIntByName("OCLNeuralMinimalWidth"), 128);
    EXPECT_EQ(params.GetIntByName("OCLNeuralMaximalWidth"), 256);
}

TEST(LattixMaxStages, TwelveStagesInOrder)
{
    for (int32_t thread : {-1, 0, 3}) {
        Graph g(thread);
        // Definition ids of the twelve sub-filters in order, compared with each sub-host's
        // definition.
        const int32_t expected[] = {0xA00A, 0xA00A, 0xA00A, 0xA00A, 0xA00A, 0xA001,
                                    0xA001, 0xA007, 0xA005, 0xA009, 0xA003, 0xA004};
        ASSERT_EQ(g.filter->GetSubFilterCount(), 12);
        for (int32_t i = 0; i < 12; ++i) {
            const CombinedGfxFilter::SubFilterInfo* info = g.filter->GetSubFilterInfo(i);
            EXPECT_EQ(info->host->GetDefinition()->GetId(), expected[i]) << i;
            // Every sub-filter carries the graph's thread index.
            EXPECT_EQ(info->filter->GetThreadIndex(), thread);
            EXPECT_FLOAT_EQ(info->weight, 1.0f);
        }
        EXPECT_TRUE(g.filter->IsCombined());
    }
}

// ---- which stages a run uses ----

struct ChainCase {
    const char* what;
    double sw, sh;
    int dw, dh;
    ParamSetter set;
    std::vector<std::string> chain;
};

TEST(LattixMaxGraph, StagesFollowTheScale)
{
    const ParamSetter noArtifacts = Set("Reduce Artifacts", 0);
    // Sharpening needs both Intensity and Radius; with Intensity alone, Usm stays out of the
    // chain.
    const ParamSetter usm = Both(Set("Intensity", 2), Set("Radius", 3));
    // The network doubles, and for 4.0 twice. A ratio between powers of two either overshoots with
    // the network and reduces after it, as for 1.7 and 3.6, or scales up after it, as for 2.5 and
    // 5.0. Reductions use Down1 ahead of everything else. The default Reduce Artifacts brings in
    // A1.
    const ChainCase cases[] = {
        {"2.0: the network alone", 40, 30, 80, 60, noArtifacts, {"Neural"}},
        {"2.0 with defaults", 40, 30, 80, 60, nullptr, {"A1", "Neural"}},
        {"4.0: the network twice", 40, 30, 160, 120, noArtifacts, {"Neural"}},
        {"2.5: network, scaler for 1.25", 40, 30, 100, 75, noArtifacts, {"Neural", "Scaler", "Grain"}},
        {"5.0: network x4, scaler", 20, 10, 100, 50, noArtifacts, {"Neural", "Scaler", "Grain"}},
        {"1.2 with defaults", 100, 50, 120, 60, nullptr, {"A1", "Scaler", "Grain"}},
        {"1.2 without artifacts: dummy feeds the scaler", 100, 50, 120, 60, noArtifacts,
         {"Dummy", "Scaler", "Grain"}},
        {"1.7: network over, reduced after", 40, 30, 68, 51, noArtifacts, {"Neural", "Down2"}},
        {"3.6: network x4 over, reduced after", 40, 30, 144, 108, noArtifacts, {"Neural", "Down2"}},
        {"0.5: reduction skips the network", 100, 80, 50, 40, noArtifacts, {"Down1"}},
        {"0.5 with defaults", 100, 80, 50, 40, nullptr, {"A1", "Down1"}},
        {"0.5 x, 2.0 y", 100, 40, 50, 80, noArtifacts, {"Down1", "Neural"}},
        {"0.8 x, 1.2 y", 100, 50, 80, 60, noArtifacts, {"Down1", "Scaler", "Grain"}},
        {"1:1: grain copies", 60, 40, 60, 40, noArtifacts, {"Grain"}},
        {"1:1 with sharpening", 60, 40, 60, 40, Both(noArtifacts, usm), {"Usm"}},
        {"1:1 sharpening and grain", 60, 40, 60, 40, Both(Both(noArtifacts, usm), Set("Film Grain", 10)),
         {"Usm", "Grain"}},
        {"1.2 sharpening: no grain", 100, 50, 120, 60, Both(noArtifacts, usm), {"Dummy", "Scaler", "Usm"}},
        {"1.2 sharpening and grain", 100, 50, 120, 60, Both(Both(noArtifacts, usm), Set("Film Grain", 5)),
         {"Dummy", "Scaler", "Usm", "Grain"}},
        {"2.0 below full sharpness blurs", 40, 30, 80, 60, Both(noArtifacts, Set("Sharpness", 50)),
         {"Neural", "Usm"}},
        {"2.0 intensity without radius", 40, 30, 80, 60, Both(noArtifacts, Set("Intensity", 2)), {"Neural"}},
        {"all artifact stages", 40, 30, 100, 75, Set("Reduce Artifacts", 100),
         {"A1", "A2", "A3", "A4", "A5", "Neural", "Scaler", "Grain"}},
    };
    for (const ChainCase& c : cases) {
        // A fresh Graph per case, so no stage is left over from the last build.
        Graph g;
        g.Build(c.sw, c.sh, c.dw, c.dh, c.set);
        EXPECT_EQ(g.Chain(), c.chain) << c.what;
    }
}

TEST(LattixMaxGraph, DegenerateGeometryBuildsNoChain)
{
    Graph g;
    g.Build(40, 30, 80, 60);
    ASSERT_NE(g.filter->GetConnection(0), nullptr);
    // A zero or negative side in the source or destination.
    const double sizes[][4] = {{0, 30, 80, 60}, {40, 0, 80, 60}, {40, 30, 0, 60}, {40, 30, 80, 0}, {-4, 30, 80, 60}};
    for (const auto& s : sizes) {
        g.Build(s[0], s[1], static_cast<int>(s[2]), static_cast<int>(s[3]));
        // No connections at all are built for these.
        EXPECT_EQ(g.filter->GetConnection(0), nullptr) << s[0] << " " << s[1] << " " << s[2] << " " << s[3];
    }
}

// ---- what the stages are given ----

TEST(LattixMaxGraph, ArtifactStagesFromStrength)
{
    struct Case {
        double reduce;
        std::vector<double> amounts;
    };
    // Strength 4.7 x (reduce / 100)^1.2; whole stages at 100, the last the rest.
    const Case cases[] = {
        {0, {}},
        {25, {89.05}},
        {50, {100, 100, 4.58}},
        {100, {100, 100, 100, 100, 70}},
    };
    Graph g;
    for (const Case& c : cases) {
        g.Build(40, 30, 100, 75, Set("Reduce Artifacts", c.reduce));
        std::vector<std::string> expected;
        for (size_t i = 0; i < c.amounts.size(); ++i) {
            expected.push_back("A" + std::to_string(i + 1));
            EXPECT_NEAR(g.Of(g.filter->GetArtifactStage(static_cast<int32_t>(i))).GetDoubleByName("Amount"),
                        c.amounts[i], 0.01)
                << c.reduce << " stage " << i;
        }
        const std::vector<std::string> chain = g.Chain();
        // The first stages of the chain must be exactly A1 to An, in order.
        EXPECT_EQ(std::vector<std::string>(chain.begin(), chain.begin() + static_cast<long>(c.amounts.size())),
                  expected);
        // The network follows right after the last artifact stage.
        EXPECT_EQ(chain[c.amounts.size()], "Neural") << c.reduce;
    }
    // The default, as the descriptor gives it: one stage of about 88.9.
    Graph defaults;
    defaults.Build(40, 30, 100, 75);
    // The descriptor's default of 25 gives the 89.05 of the case above, within this wider
    // tolerance.
    EXPECT_NEAR(defaults.Of(defaults.filter->GetArtifactStage(0)).GetDoubleByName("Amount"), 88.9, 0.2);
    EXPECT_EQ(defaults.Chain().front(), "A1");
}

TEST(LattixMaxGraph, ArtifactStageLimit)
{
    // The limit starts at 5.
    ASSERT_EQ(GetLattixMaxArtifactStageLimit(), 5);
    for (int32_t limit : {0, 2, 9}) {
        SetLattixMaxArtifactStageLimit(limit);
        Graph g;
        g.Build(40, 30, 80, 60, Set("Reduce Artifacts", 100));
        const std::vector<std::string> chain = g.Chain();
        const auto stages = std::count_if(chain.begin(), chain.end(), [](const std::string& s) { return s[0] == 'A'; });
        // The stages used are min(limit, 5): 0 gives none, 2 gives two and 9 still gives five.
        EXPECT_EQ(stages, std::min(limit, 5)) << limit;
    }
    // The limit is a global setting, so it is put back for later tests.
    SetLattixMaxArtifactStageLimit(5);
}

TEST(LattixMaxGraph, NetworkSettingsAndDeviceOnlyForTheFirstThread)
{
    const auto set = [](FilterParams& p) {
        p.SetIntByName("Type", 1);
        p.SetIntByName("OCLNeuralOptimalEvals", 2048);
        p.SetIntByName("OCLNeuralMinimalEvals", 300);
        p.SetIntByName("OCLNeuralChunkSize", 999);
    };
    for (int32_t thread : {-1, 0, 1, 5}) {
        Graph g(thread);
        g.Build(40, 30, 80, 60, set);
        const FilterParams& n = g.Of(g.filter->GetNeuralStage());
        // Type is passed on only for thread index -1 and 0; any later thread gets 0.
        EXPECT_EQ(n.GetIntByName("Type"), thread < 1 ? 1 : 0) << thread;
        EXPECT_EQ(n.GetIntByName("OptimalParallelism"), 2048);
        EXPECT_EQ(n.GetIntByName("MinimalParallelism"), 300);
        // ChunkSize 999 comes back as 300, the value given for MinimalEvals.
        EXPECT_EQ(n.GetIntByName("ChunkSize"), 300);
    }
}

TEST(LattixMaxGraph, ScalerSettings)
{
    Graph g;
    g.Build(40, 30, 100, 75);
    const FilterParams& s = g.Of(g.filter->GetScaler());
    // These scaler values are fixed by LattixMax and are not taken from its own parameters.
    EXPECT_EQ(s.GetIntByName("skinFilter"), 1);
    EXPECT_DOUBLE_EQ(s.GetDoubleByName("sharpness"), 1.4);
    EXPECT_DOUBLE_EQ(s.GetDoubleByName("edgeBoost"), 0.4);
    EXPECT_DOUBLE_EQ(s.GetDoubleByName("detailBoost"), 0.2);
}

TEST(LattixMaxGraph, SharpeningAndGrainSettings)
{
    struct Case {
        double sw, dw;
        double sharpness;
        double blur;  // ((clamp(rho, 1, 8) - 1) / 7 x 3.8 + 1.3) x (1 - sharpness)
    };
    // rho is dw / sw and sharpness counts as a fraction of 100: e.g. rho 2 at 50 gives (1 / 7 x
    // 3.8 + 1.3) x 0.5, about 0.921; rho 10 is clamped to 8, giving 3.8 + 1.3 = 5.1.
    const Case cases[] = {
        {40, 40, 0, 1.3},
        {40, 80, 50, (1.0 / 7 * 3.8 + 1.3) * 0.5},
        {10, 100, 0, 5.1},      // rho 10 counts as 8
        {40, 20, 25, 1.3 * 0.75},  // rho below 1 counts as 1
        {40, 80, 100, 0.0},
    };
    Graph g;
    for (const Case& c : cases) {
        // Source and destination are square: sw is used for both sides, and dw likewise.
        g.Build(c.sw, c.sw, static_cast<int>(c.dw), static_cast<int>(c.dw), [&](FilterParams& p) {
            p.SetDoubleByName("Sharpness", c.sharpness);
            p.SetDoubleByName("Intensity", 1.5);
            p.SetDoubleByName("Radius", 4);
            p.SetDoubleByName("Film Grain", 33);
        });
        const FilterParams& u = g.Of(g.filter->GetUnsharpMasking());
        EXPECT_NEAR(u.GetDoubleByName("blur"), c.blur, 1e-9) << c.sw << " " << c.dw << " " << c.sharpness;
        EXPECT_DOUBLE_EQ(u.GetDoubleByName("intensity"), 1.5);
        EXPECT_DOUBLE_EQ(u.GetDoubleByName("radius"), 4);
        // Film Grain is handed to the grain stage unchanged.
        EXPECT_DOUBLE_EQ(g.Of(g.filter->GetFilmGrain()).GetDoubleByName("Film Grain"), 33);
    }
}

TEST(LattixMaxGraph, TranslationOnTheFirstCopyingStage)
{
    struct Case {
        const char* what;
        ParamSetter set;
        int usmX, usmY, grainX, grainY;
    };
    const ParamSetter base = Set("Reduce Artifacts", 0);
    const ParamSetter usm = Both(Set("Intensity", 2), Set("Radius", 3));
    // Only the first of Usm and Grain in the chain gets the offset; the other keeps (0, 0). A null
    // setter keeps the default artifact stage, which leaves the offset to the grain.
    const Case cases[] = {
        {"grain alone", base, 0, 0, 2, 4},
        {"sharpening first", Both(base, usm), 2, 4, 0, 0},
        {"sharpening then grain", Both(Both(base, usm), Set("Film Grain", 20)), 2, 4, 0, 0},
        {"artifact stage first, grain moves", nullptr, 0, 0, 2, 4},
    };
    for (const Case& c : cases) {
        Graph g;
        // Source at (3.4, 5.6), destination at (1, 2): the rounded source position
        // less the destination's.
        g.Build(60, 40, 60, 40, c.set, 3.4, 5.6, 1, 2);
        const FilterParams& u = g.Of(g.filter->GetUnsharpMasking());
        const FilterParams& f = g.Of(g.filter->GetFilmGrain());
        EXPECT_EQ(u.GetIntByName("Xoffset"), c.usmX) << c.what;
        EXPECT_EQ(u.GetIntByName("Yoffset"), c.usmY) << c.what;
        EXPECT_EQ(f.GetIntByName("Xoffset"), c.grainX) << c.what;
        EXPECT_EQ(f.GetIntByName("Yoffset"), c.grainY) << c.what;
    }
    // A scaling stage carries the translation itself.
    Graph g;
    g.Build(40, 30, 100, 75, Both(base, Set("Film Grain", 20)), 3.4, 5.6, 1, 2);
    // Here the scaler maps the positions, so the grain gets no offset.
    EXPECT_EQ(g.Of(g.filter->GetFilmGrain()).GetIntByName("Xoffset"), 0);
    EXPECT_EQ(g.Of(g.filter->GetFilmGrain()).GetIntByName("Yoffset"), 0);
}

// Where each scaling stage reads from and writes to; intermediate images
// start 32 pixels (plus the fraction) from their origin.
TEST(LattixMaxGraph, StageGeometry)
{
    const ParamSetter base = Set("Reduce Artifacts", 0);
    Graph g;
    const auto expectGeometry = [&](GfxFilter* stage, double sx, double sy, double sw, double sh, int dx, int dy,
                                    int dw, int dh, const char* what) {
        const ScalerGeometry s = ReadScalerGeometry(g.Of(stage));
        EXPECT_NEAR(s.sourceX, sx, 1e-9) << what;
        EXPECT_NEAR(s.sourceY, sy, 1e-9) << what;
        EXPECT_NEAR(s.sourceWidth, sw, 1e-9) << what;
        EXPECT_NEAR(s.sourceHeight, sh, 1e-9) << what;
        EXPECT_EQ(s.destX, dx) << what;
        EXPECT_EQ(s.destY, dy) << what;
        EXPECT_EQ(s.destWidth, dw) << what;
        EXPECT_EQ(s.destHeight, dh) << what;
    };
    // 2.5: the doubled image lies at the margin, the scaler takes it to the destination.
    g.Build(40, 30, 100, 75, base, 0, 0, 5, 6);
    // At 2.5 the network writes its 80 x 60 doubled image at the 32-pixel margin, and the scaler
    // reads it from there into the destination at (5, 6).
    expectGeometry(g.filter->GetNeuralStage(), 0, 0, 40, 30, 32, 32, 80, 60, "2.5 network");
    expectGeometry(g.filter->GetScaler(), 32, 32, 80, 60, 5, 6, 100, 75, "2.5 scaler");
    // 2.0 exactly: the network writes the destination itself.
    g.Build(40, 30, 80, 60, base, 10, 20, 5, 6);
    // At exactly 2.0 the network reads the source position and writes the destination rectangle
    // directly.
    expectGeometry(g.filter->GetNeuralStage(), 10, 20, 40, 30, 5, 6, 80, 60, "2.0 network");
    // 1.7: doubled at the margin, then reduced to the destination.
    g.Build(40, 30, 68, 51, base);
    expectGeometry(g.filter->GetNeuralStage(), 0, 0, 40, 30, 32, 32, 80, 60, "1.7 network");
    // At 1.7 the second down-sampler reads the doubled image at the margin and writes 68 x 51 into
    // the destination.
    expectGeometry(g.filter->GetSecondDownSampler(), 32, 32, 80, 60, 0, 0, 68, 51, "1.7 reduction");
    // A fractional source position keeps its fraction after doubling:
    // 10.25 x 2 = 20.5 and 0.75 x 2 = 1.5.
    g.Build(40, 30, 100, 75, base, 10.25, 0.75, 0, 0);
    // The network starts at whole pixel 10 and at 0.5, each 0.25 before the source, and reads 0.5
    // more in width and height, so it writes 81 x 61; the doubled 0.25 puts the scaler's start 0.5
    // into the margin.
    expectGeometry(g.filter->GetNeuralStage(), 10.25 - 0.25, 0.75 - 0.25, 40.5, 30.5, 32, 32, 81, 61,
                   "fractional network");
    expectGeometry(g.filter->GetScaler(), 32.5, 32.5, 80, 60, 0, 0, 100, 75, "fractional scaler");
    // 0.5 x, 1.2 y: x reduced to its final width at the margin, the scaler does y.
    g.Build(100, 50, 50, 60, base);
    // The first down-sampler reduces x from 100 to 50 and leaves y at 50; the scaler then takes y
    // from 50 to 60.
    expectGeometry(g.filter->GetFirstDownSampler(), 0, 0, 100, 50, 32, 32, 50, 50, "reduce then scale");
    expectGeometry(g.filter->GetScaler(), 32, 32, 50, 50, 0, 0, 50, 60, "scale after reduction");
    // 0.5 alone: straight to the destination.
    g.Build(100, 80, 50, 40, base, 0, 0, 7, 8);
    // A reduction in both directions writes straight into the destination at (7, 8).
    expectGeometry(g.filter->GetFirstDownSampler(), 0, 0, 100, 80, 7, 8, 50, 40, "reduction alone");
}

// ---- rendering ----

FilterRun LattixRun(double sw, double sh, int dw, int dh, const ParamSetter& set = nullptr)
{
    return {LattixMax::kDescriptor, CreateGfxFilter<LattixMax>, [=](FilterParams& p) {
                // Source and destination both start at the origin; the setter runs after the
                // geometry and may override it.
                SetScalerGeometry(p, 0, 0, dw, dh, 0, 0, sw, sh);
                if (set)
                    set(p);
            }};
}

// The whole graph from a source of sw x sh to a destination of dw x dh.
struct RenderCase {
    int sw, sh, dw, dh;
    ParamSetter set = nullptr;

    ImagePtr Render(basalt::IxaImage& source, int threads) const
    {
        // Renders into a new dw x dh image on the given number of threads.
        return LattixRun(sw, sh, dw, dh, set).Run(source, dw, dh, threads);
    }
};

std::ostream& operator<<(std::ostream& out, const RenderCase& c)
{
    // Prints a case as sw x sh -> dw x dh in failure messages.
    return out << c.sw << "x" << c.sh << " -> " << c.dw << "x" << c.dh;
}

TEST(LattixMaxRender, ConstantStaysConstant)
{
    const RenderCase cases[] = {
        {24, 16, 48, 32, nullptr},
        {30, 20, 39, 26, nullptr},
        {30, 20, 39, 26, Both(Set("Sharpness", 40), Both(Set("Intensity", 2), Set("Radius", 2)))},
        {24, 16, 48, 32, Set("Reduce Artifacts", 100)},
        {16, 12, 70, 50, nullptr},
        {40, 30, 22, 17, nullptr},
    };
    for (const RenderCase& c : cases) {
        for (uint16_t value : {uint16_t{0x2345}, uint16_t{0xF0F0}}) {
            ImagePtr source = ConstantImage(c.sw, c.sh, value);
            ImagePtr out = c.Render(*source, 1);
            ImagePtr expected = ConstantImage(c.dw, c.dh, value);
            // The result may differ from the constant by at most one level per sample.
            EXPECT_LE(MaxDifference(*out, *expected), 1) << c;
        }
    }
}

// With one stage in the chain, the graph renders what that stage renders alone.
TEST(LattixMaxRender, SingleStageMatchesTheStageAlone)
{
    ImagePtr source = PatternImage(36, 28, 11);
    const ParamSetter none = Set("Reduce Artifacts", 0);
    const auto geometry = [](int dw, int dh) {
        return [=](FilterParams& p) { SetScalerGeometry(p, 0, 0, dw, dh, 0, 0, 36, 28); };
    };
    struct Case {
        const char* what;
        int dw, dh;
        FilterRun alone;
    };
    // Each standalone stage gets the same geometry; the standalone scaler also gets the three
    // values LattixMax gives its own scaler, as checked in ScalerSettings.
    const Case cases[] = {
        {"network 2x", 72, 56, {NeuralEnlarge::kDescriptor, CreateGfxFilter<NeuralEnlarge>, geometry(72, 56)}},
        {"reduction", 20, 15, {DownSampler::kDescriptor, CreateGfxFilter<DownSampler>, geometry(20, 15)}},
        {"scaler 1.25",
         45,
         35,
         {MphView2::kDescriptor, CreateGfxFilter<MphView2>, [&](FilterParams& p) {
              geometry(45, 35)(p);
              p.SetDoubleByName("sharpness", 1.4);
              p.SetDoubleByName("edgeBoost", 0.4);
              p.SetDoubleByName("detailBoost", 0.2);
          }}},
    };
    for (const Case& c : cases) {
        ImagePtr expected = c.alone.Run(*source, c.dw, c.dh, 1);
        ImagePtr graph = LattixRun(36, 28, c.dw, c.dh, none).Run(*source, c.dw, c.dh, 1);
        // The graph's result must match the stage's own byte for byte.
        EXPECT_TRUE(SameBytes(*expected, *graph)) << c.what << " differs by " << MaxDifference(*expected, *graph);
    }
}

TEST(LattixMaxRender, OneToOneCopiesWithTheRoundedOffset)
{
    ImagePtr source = PatternImage(40, 30, 5);
    const int dw = 30;
    const int dh = 20;
    FilterRun run{LattixMax::kDescriptor, CreateGfxFilter<LattixMax>, [=](FilterParams& p) {
                      // Source size equals destination size at source position (3.4, 5.6), so the
                      // graph copies one to one.
                      SetScalerGeometry(p, 0, 0, dw, dh, 3.4, 5.6, dw, dh);
                      p.SetDoubleByName("Reduce Artifacts", 0);
                  }};
    ImagePtr out = run.Run(*source, dw, dh, 1);
    // 16-bit samples: the number of samples per pixel is half the bytes per pixel.
    const int samples = static_cast<int>(source->GetFormat().GetBytesPerPixel() / 2);
    int mismatches = 0;
    for (int y = 0; y < dh; ++y)
        for (int x = 0; x < dw; ++x)
            for (int c = 0; c < samples; ++c)
                mismatches += Sample(*out, x, y, c) != Sample(*source, x + 3, y + 6, c);
    EXPECT_EQ(mismatches, 0);
}

TEST(LattixMaxRender, SameOnAnyNumberOfThreads)
{
    const RenderCase cases[] = {
        {60, 14, 120, 28, nullptr},
        {60, 14, 150, 35, Set("Film Grain", 30)},
        {80, 16, 104, 21, Both(Set("Sharpness", 60), Both(Set("Intensity", 1), Set("Radius", 2)))},
        {60, 14, 102, 24, Set("Reduce Artifacts", 70)},
        {160, 30, 96, 18, nullptr},
        // Taller than one block of rows: the processor's blocks meet inside
        // the picture, across and down.
        {24, 70, 96, 280, nullptr},
        {30, 64, 75, 160, Set("Reduce Artifacts", 70)},
    };
    for (const RenderCase& c : cases) {
        ImagePtr source = PatternImage(c.sw, c.sh, 21);
        ImagePtr one = c.Render(*source, 1);
        for (int threads : {2, 3, 8}) {
            ImagePtr many = c.Render(*source, threads);
            // Every thread count must give the bytes of the single-threaded render.
            EXPECT_TRUE(SameBytes(*one, *many)) << c << " on " << threads << ": " << MaxDifference(*one, *many);
        }
    }
}

// ---- the network on an OpenCL device ----

std::atomic<int> g_deviceNetworks{0};

// Counts the networks actually created on a device; the counter is atomic because rendering
// threads may call the factory at once.
NeuralNetwork* CountingDeviceFactory(int32_t optimal, int32_t minimal, int32_t chunk)
{
    NeuralNetwork* network = CreateOpenCLNetworkAnyDevice(optimal, minimal, chunk);
    if (network)
        ++g_deviceNetworks;
    return network;
}

TEST(LattixMaxOnOpenCL, SameImageAsTheProcessor)
{
    // The test is skipped when no OpenCL platform is available.
    REQUIRE_OPENCL();
    RegisterLattixMaxPartitioner();
    const RenderCase cases[] = {{200, 12, 400, 24}, {200, 12, 500, 30}};
    // Besides one thread, the device run also uses as many threads as there are CPUs.
    const int all = basalt::IxaThread::GetCPUCount();
    for (const RenderCase& c : cases) {
        ImagePtr source = PatternImage(c.sw, c.sh, 33);
        // A device strip that fits the small image: 2 x 64 wide at least.
        const auto device = [](int type) {
            return [=](FilterParams& p) {
                p.SetIntByName("Type", type);
                p.SetIntByName("OCLNeuralMinimalWidth", 64);
                p.SetIntByName("OCLNeuralChunkSize", 16);
            };
        };
        // No device factory: this reference render uses the network on the processor.
        SetDeviceNetworkFactory(nullptr);
        ImagePtr cpu = LattixRun(c.sw, c.sh, c.dw, c.dh, device(0)).Run(*source, c.dw, c.dh, 1);
        SetDeviceNetworkFactory(CountingDeviceFactory);
        for (int threads : {1, all}) {
            SCOPED_TRACE(testing::Message() << c << " on " << threads);
            g_deviceNetworks = 0;
            // Type 1 asks for the device; the counter is reset for each thread count.
            ImagePtr gpu = LattixRun(c.sw, c.sh, c.dw, c.dh, device(1)).Run(*source, c.dw, c.dh, threads);
            EXPECT_EQ(g_deviceNetworks.load(), 1);  // one thread, and only one, used the device
            // Single precision on the device: within one 8-bit level.
            EXPECT_LE(MaxDifference(*cpu, *gpu), 257);
            if (threads > 1) {  // the device's thread rendered its strip
                // With several threads, the thread that used the device must have rendered pixels.
                EXPECT_GT(GetLattixMaxThreadRecord(true).pixels, 0);
            }
        }
        // The default factory is put back so later runs do not count networks or use the device.
        SetDeviceNetworkFactory(nullptr);
    }
}

}  // namespace
}  // namespace gfx::test
