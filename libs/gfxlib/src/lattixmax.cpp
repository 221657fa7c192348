// LattixMax: the filter's descriptor, its sub-filters and the process-wide
// number of artifact stages it may use.

#include "gfxlib/lattixmax.h"

#include "gfxlib/downsampler.h"
#include "gfxlib/filmgrain.h"
#include "gfxlib/mphview2.h"
#include "gfxlib/neuralenlarge.h"
#include "gfxlib/passthrough.h"
#include "gfxlib/reducejpegartifacts.h"
#include "gfxlib/unsharpmasking.h"

namespace gfx {

// The params list names the parameters the chain setup reads by name, such as Reduce Artifacts,
// Sharpness, Intensity, Radius, Film Grain, Type and the OCLNeural values.
const char* const LattixMax::kDescriptor =
    "\x01id\x02"
    "0xA002\x01"
    "custompartition\x01name\x02"
    "Lattix Max\x01params\x02"
    "double sourceX; min=0; max=-1; double sourceY; min=0; max=-1; double sourceWidth; min=0; max=-1; "
    "double sourceHeight; min=0; max=-1; int destX; min=0; max=-1; int destY; min=0; max=-1; "
    "int destWidth; min=0; max=-1; int destHeight; min=0; max=-1;double Reduce Artifacts; max=100; def=25;"
    "double Sharpness; max=100; def=100;double Intensity; max=5; def=0;double Radius; max=10; def=0;"
    "double Film Grain; def=0; max=100;opt Type; items=CPU Only|CPU + GPU; def=0;"
    "int OCLNeuralMaximalWidth; def=256; min=0; max=1073741824;"
    "int OCLNeuralMinimalWidth; def=128; min=16; max=1073741824;"
    "Int OCLNeuralOptimalEvals; def=1024; min=16; max=1073741824;"
    "Int OCLNeuralMinimalEvals; def=256; min=16; max=1073741824;"
    "Int OCLNeuralChunkSize; def=256; min=16; max=1073741824;"
    "double OCLSpeedRatio; def=1.0; min=0.5;max=1000;";

LattixMax::LattixMax(GfxFilterHost* host, int32_t threadIndex) : CombinedGfxFilter(host, threadIndex) {}

LattixMax::~LattixMax() = default;

GfxFilter* LattixMax::CreateArtifactStage(GfxFilterHost* host, int32_t threadIndex)
{
    // Returned as GfxFilter; Init casts it back to ReduceJpegArtifacts, which holds because Init
    // passes this factory for those stages.
    return CreateGfxFilter<ReduceJpegArtifacts>(host, threadIndex);
}

void LattixMax::Init()
{
    // Cleared first so a repeated Init keeps no pointers from an earlier one.
    m_artifactStages.clear();
    // All kArtifactStages stages are made here; a run uses only as many as its strength needs, at
    // most the process-wide limit.
    for (int32_t i = 0; i < kArtifactStages; ++i) {
        GfxFilter* stage = AddSubFilter(ReduceJpegArtifacts::kDescriptor, &LattixMax::CreateArtifactStage, 1.0f);
        m_artifactStages.push_back(static_cast<ReduceJpegArtifacts*>(stage));
    }
    // Two separate DownSampler instances, since one chain can reduce both before and after the
    // neural stage.
    m_down1 = AddSubFilter(DownSampler::kDescriptor, &CreateGfxFilter<DownSampler>, 1.0f);
    m_down2 = AddSubFilter(DownSampler::kDescriptor, &CreateGfxFilter<DownSampler>, 1.0f);
    m_neural = AddSubFilter(NeuralEnlarge::kDescriptor, &CreateGfxFilter<NeuralEnlarge>, 1.0f);
    m_scaler = AddSubFilter(MphView2::kDescriptor, &CreateGfxFilter<MphView2>, 1.0f);
    m_usm = AddSubFilter(UnsharpMasking::kDescriptor, &CreateGfxFilter<UnsharpMasking>, 1.0f);
    m_grain = AddSubFilter(FilmGrain::kDescriptor, &CreateGfxFilter<FilmGrain>, 1.0f);
    // The pass-through stage heads the chain when the scaler would otherwise be the first stage.
    m_dummy = AddSubFilter(DummyFilter::kDescriptor, &CreateGfxFilter<DummyFilter>, 1.0f);
}

ReduceJpegArtifacts* LattixMax::GetArtifactStage(int32_t i) const
{
    // An index outside the built stages gives nullptr rather than reading past the vector.
    return (i >= 0 && static_cast<size_t>(i) < m_artifactStages.size()) ? m_artifactStages[i] : nullptr;
}

namespace {

// Set at start-up before any LattixMax exists; read by every run.
int32_t g_artifactStageLimit = LattixMax::kArtifactStages;

}  // namespace

void SetLattixMaxArtifactStageLimit(int32_t stages)
{
    // Not synchronised, so it must be set before any run reads it. The chain clamps it to 0 ...
    // number of stages: a negative value means no artifact stages and a larger one means all of
    // them.
    g_artifactStageLimit = stages;
}

int32_t GetLattixMaxArtifactStageLimit()
{
    return g_artifactStageLimit;
}

}  // namespace gfx
