// LattixMax's chain for one run: which stages the scale factors need, their
// parameters, their connections, where each intermediate image lies and
// how large it is.

#include <algorithm>
#include <cmath>

#include "gfxlib/filterparams.h"
#include "gfxlib/lattixmax.h"
#include "gfxlib/reducejpegartifacts.h"

namespace gfx {

using basalt::Rect;
using basalt::RectD;

namespace {

// Intermediate images keep this many pixels before their origin, so that
// the rows and columns the next stage reads around the edges stay in the
// image.
constexpr double kMargin = 32.0;

// 0: no neural stage; 1: it doubles; 2: it doubles twice.
int32_t ScaleClass(double f)
{
    return f < 1.5 ? 0 : (f < 3.5 ? 1 : 2);
}

double Fraction(double v)
{
    return v - std::floor(v);
}

bool Finite(double v)
{
    return std::isfinite(v);
}

// Where a scaling stage writes: into an intermediate image behind the
// margin, keeping the sub-pixel phase of the position it would have, or,
// as the last scaling stage, at the destination.
void PlaceOutput(RectD& out, bool intermediate, double destX, double destY)
{
    if (intermediate) {
        out.x = kMargin + Fraction(out.x);
        out.y = kMargin + Fraction(out.y);
    } else {
        out.x = destX;
        out.y = destY;
    }
}

}  // namespace

bool LattixMax::ReadPlanGeometry(const FilterParams& params, Plan& plan)
{
    static_cast<ScalerGeometry&>(plan) = ReadScalerGeometry(params);
    // Nothing to scale from or to: no chain at all rather than divisions
    // by zero and infinite sizes.
    if (!Finite(plan.sourceX) || !Finite(plan.sourceY) || !(plan.sourceWidth > 0.0) ||
        !(plan.sourceHeight > 0.0) || !Finite(plan.sourceWidth) || !Finite(plan.sourceHeight) ||
        plan.destWidth <= 0 || plan.destHeight <= 0)
        return false;
    plan.fx = plan.destWidth / plan.sourceWidth;
    plan.fy = plan.destHeight / plan.sourceHeight;
    return true;
}

void LattixMax::SetStageParameters(const FilterParams& params, Plan& plan)
{
    // Enlargements blur more before sharpening; full sharpness removes the blur.
    const double rho = std::sqrt((plan.fx * plan.fx + plan.fy * plan.fy) / 2.0);
    plan.blur = (std::clamp(rho, 1.0, 8.0) - 1.0) / 7.0 * 3.8 + 1.3;
    plan.blur *= 1.0 - std::clamp(params.GetDoubleByName("Sharpness", 1.0), 0.0, 1.0);

    // Only one thread's network may run on the device.
    FilterParams& neural = m_neural->GetParams();
    neural.SetIntByName("Type", m_threadIndex < 1 ? params.GetIntByName("Type") : 0);
    neural.SetIntByName("OptimalParallelism", params.GetIntByName("OCLNeuralOptimalEvals"));
    neural.SetIntByName("MinimalParallelism", params.GetIntByName("OCLNeuralMinimalEvals"));
    neural.SetIntByName("ChunkSize", params.GetIntByName("OCLNeuralMinimalEvals"));

    FilterParams& scaler = m_scaler->GetParams();
    scaler.SetBoolByName("skinFilter", true);
    scaler.SetDoubleByName("sharpness", 1.4);
    scaler.SetDoubleByName("edgeBoost", 0.4);
    scaler.SetDoubleByName("detailBoost", 0.2);

    const double strength = std::pow(params.GetDoubleByName("Reduce Artifacts", 1.0), 1.2) * 4.7;
    const int32_t stages = static_cast<int32_t>(m_artifactStages.size());
    const int32_t limit = std::clamp(GetLattixMaxArtifactStageLimit(), 0, stages);
    plan.artifactStages = std::min(static_cast<int32_t>(std::ceil(strength)), limit);
    for (int32_t i = 0; i < plan.artifactStages; ++i) {
        const double amount = i < plan.artifactStages - 1 ? 100.0 : (strength - (plan.artifactStages - 1)) * 100.0;
        m_artifactStages[static_cast<size_t>(i)]->GetParams().SetDoubleByName("Amount", amount);
    }

    FilterParams& usm = m_usm->GetParams();
    usm.SetDoubleByName("Intensity", params.GetDoubleByName("Intensity"));
    usm.SetDoubleByName("Radius", params.GetDoubleByName("Radius"));
    usm.SetDoubleByName("Blur", plan.blur);
    m_grain->GetParams().SetDoubleByName("Film Grain", params.GetDoubleByName("Film Grain"));
}

void LattixMax::ChooseStages(const FilterParams& params, Plan& plan) const
{
    const int32_t cx = ScaleClass(plan.fx);
    const int32_t cy = ScaleClass(plan.fy);
    plan.px = 1 << cx;
    plan.py = 1 << cy;
    plan.down1 = plan.fx < 1.0 || plan.fy < 1.0;
    plan.neural = cx != 0 || cy != 0;
    plan.overX = cx != 0 && plan.px > plan.fx;
    plan.overY = cy != 0 && plan.py > plan.fy;
    plan.down2 = plan.overX || plan.overY;
    plan.scaler = plan.fx > plan.px || plan.fy > plan.py;
    const double intensity = params.GetDoubleByName("Intensity");
    const double radius = params.GetDoubleByName("Radius");
    plan.usm = (intensity > 0.0 && radius > 0.0) || plan.blur > 0.0;
    plan.grain = params.GetDoubleByName("Film Grain") > 0.0;
    if (plan.scaler)
        plan.grain = plan.grain || !plan.usm;
    // With nothing else to do, film grain (of amount 0) copies the input.
    if (!plan.down1 && !plan.neural && !plan.down2 && !plan.scaler && !plan.usm)
        plan.grain = true;
}

void LattixMax::ConnectChain(const Plan& plan)
{
    GfxFilter* previous = nullptr;
    auto append = [&](GfxFilter* stage) {
        if (previous)
            Connect(previous, stage, 0);
        else
            ConnectInput(0, stage, 0);
        previous = stage;
    };
    for (int32_t i = 0; i < plan.artifactStages; ++i)
        append(m_artifactStages[static_cast<size_t>(i)]);
    if (plan.down1)
        append(m_down1);
    if (plan.neural)
        append(m_neural);
    if (plan.down2)
        append(m_down2);
    if (plan.scaler) {
        // The scaler does not read the graph's input itself.
        if (!previous)
            append(m_dummy);
        append(m_scaler);
    }
    if (plan.usm)
        append(m_usm);
    if (plan.grain)
        append(m_grain);
    if (previous)
        Connect(previous, this, 0);
}

void LattixMax::SetOffsets(const Plan& plan)
{
    int32_t dx = 0;
    int32_t dy = 0;
    // Without a scaling stage the first of sharpening and grain moves the
    // image from source to destination coordinates.
    if (!plan.down1 && !plan.neural && !plan.down2 && !plan.scaler) {
        dx = static_cast<int32_t>(std::floor(plan.sourceX + 0.5)) - plan.destX;
        dy = static_cast<int32_t>(std::floor(plan.sourceY + 0.5)) - plan.destY;
    }
    FilterParams& usm = m_usm->GetParams();
    FilterParams& grain = m_grain->GetParams();
    usm.SetIntByName("Xoffset", plan.usm ? dx : 0);
    usm.SetIntByName("Yoffset", plan.usm ? dy : 0);
    grain.SetIntByName("Xoffset", plan.usm ? 0 : dx);
    grain.SetIntByName("Yoffset", plan.usm ? 0 : dy);
}

void LattixMax::PlaceStages(const Plan& plan)
{
    RectD cur(plan.sourceX, plan.sourceY, plan.sourceWidth, plan.sourceHeight);
    const double destX = plan.destX;
    const double destY = plan.destY;
    const auto place = [&](GfxFilter* stage, const RectD& out) {
        SetScalerGeometryEnclosing(stage->GetParams(), cur, out);
        cur = out;
    };
    if (plan.down1) {
        const bool reduceX = plan.fx < 1.0;
        const bool reduceY = plan.fy < 1.0;
        RectD out(reduceX ? destX : plan.sourceX, reduceY ? destY : plan.sourceY,
                  reduceX ? plan.destWidth : plan.sourceWidth, reduceY ? plan.destHeight : plan.sourceHeight);
        PlaceOutput(out, plan.neural || plan.scaler || plan.down2, destX, destY);
        place(m_down1, out);
    }
    if (plan.neural) {
        RectD out(cur.x * plan.px, cur.y * plan.py, cur.width * plan.px, cur.height * plan.py);
        PlaceOutput(out, plan.fx > plan.px || plan.overX, destX, destY);
        place(m_neural, out);
    }
    if (plan.down2) {
        RectD out(plan.overX ? destX : cur.x, plan.overY ? destY : cur.y, plan.overX ? plan.destWidth : cur.width,
                  plan.overY ? plan.destHeight : cur.height);
        PlaceOutput(out, plan.scaler, destX, destY);
        place(m_down2, out);
    }
    if (plan.scaler) {
        SetScalerGeometry(m_scaler->GetParams(), plan.destX, plan.destY, plan.destWidth, plan.destHeight, cur.x,
                          cur.y, cur.width, cur.height);
    }
}

void LattixMax::SizeAndStepBack(GfxFilter* stage, Rect& rect)
{
    SetSubFilterImageSize(stage, std::max(rect.x, rect.x + rect.width), std::max(rect.y, rect.y + rect.height));
    stage->GetInputRect(rect, 0);
}

void LattixMax::SizeIntermediates(const Plan& plan)
{
    Rect rect(plan.destX, plan.destY, plan.destWidth, plan.destHeight);
    if (plan.grain)
        m_grain->GetInputRect(rect, 0);
    if (plan.usm)
        SizeAndStepBack(m_usm, rect);
    if (plan.scaler) {
        SizeAndStepBack(m_scaler, rect);
        if (FindConnection(m_dummy, 0) >= 0)
            SetSubFilterImageSize(m_dummy, std::max(rect.x, rect.x + rect.width),
                                  std::max(rect.y, rect.y + rect.height));
    }
    if (plan.down2)
        SizeAndStepBack(m_down2, rect);
    if (plan.neural)
        SizeAndStepBack(m_neural, rect);
    if (plan.down1)
        SizeAndStepBack(m_down1, rect);
    for (int32_t i = plan.artifactStages - 1; i >= 0; --i)
        SizeAndStepBack(m_artifactStages[static_cast<size_t>(i)], rect);
}

void LattixMax::BuildSubFilters()
{
    const FilterParams& params = GetParams();
    ClearConnections();
    if (m_artifactStages.empty() || !m_neural)
        return;
    Plan plan;
    if (!ReadPlanGeometry(params, plan))
        return;
    SetStageParameters(params, plan);
    ChooseStages(params, plan);
    ConnectChain(plan);
    SetOffsets(plan);
    PlaceStages(plan);
    SizeIntermediates(plan);
}

}  // namespace gfx
