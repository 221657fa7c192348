/*
 * Builds the setting rows and built-in presets for four filter methods. Each Init function first
 * hands its row table to the method through AddSettingRow, then makes presets with
 * NewBuiltInPreset, fills them row by row with a state and a value, and passes each one to
 * AddPreset. Preset row indices follow table order. Rows 0 to 2 are the shared unsharp-masking
 * rows, row 3 is the fine-tuning group, and the rows after it are the method's own parameters. A
 * change to any table must therefore move the preset indices that refer to it.
 */
#include "common/methodtables.h"

// These three rows open every table, which is why PutUnsharp can address them as rows 0 to 2 for
// each method.
#define UNSHARP_ROWS                                                                   \
    {1, "Unsharp masking", FSI_SWITCH, -1, 1, 0, L"nousm", L"disable-unsharpmasking"}, \
        {1, "Intensity", FSI_PARAMETER, 0, 5, 0, L"in", L"intensity"},                 \
        {1, "Radius", FSI_PARAMETER, 0, 10, 0, L"ra", L"radius"}

// The group row has empty short and long option names, yet every Lattix preset still gives it
// state 1 and value 1 at row 3.
#define FINE_TUNING_ROW {1, "Fine-tuning", FSI_GROUP, -1, 1, 0, L"", L""}

// Each array size must equal its row count: 3 here, 3 + 1 + 4 = 8 for the two tables below it, and
// 3 + 1 + 3 = 7 for the Max table.
const FilterSettingInfo kKernelSettingRows[3] = {UNSHARP_ROWS};

const FilterSettingInfo kLattixSettingRows[8] = {
    UNSHARP_ROWS,
    FINE_TUNING_ROW,
    {1, "Artificial Detail", FSI_PARAMETER, 0, 100, 0, L"de", L"detail"},
    {1, "Strength", FSI_PARAMETER, 0, 100, 0, L"st", L"strength"},
    {1, "Sensitivity", FSI_PARAMETER, 0, 100, 0, L"se", L"sensitivity"},
    {1, "Use anti-aliasing", FSI_ON_OFF, 0, 1, 0, L"aa", L"anti-aliasing"},
};

const FilterSettingInfo kLattixXLSettingRows[8] = {
    UNSHARP_ROWS,
    FINE_TUNING_ROW,
    {1, "Sharpness", FSI_PARAMETER, 0, 100, 0, L"sh", L"sharpness"},
    {1, "Artificial Detail", FSI_PARAMETER, 0, 100, 0, L"de", L"detail"},
    {1, "Edge Boost", FSI_PARAMETER, 0, 100, 0, L"eb", L"edgeboost"},
    {1, "Detail Boost", FSI_PARAMETER, 0, 100, 0, L"db", L"detailboost"},
};

const FilterSettingInfo kLattixMaxSettingRows[7] = {
    UNSHARP_ROWS,
    FINE_TUNING_ROW,
    {1, "Sharpness", FSI_PARAMETER, 0, 100, 0, L"sh", L"sharpness"},
    {1, "Film Grain", FSI_PARAMETER, 0, 100, 0, L"fg", L"filmgrain"},
    {1, "Artifact Reduction", FSI_PARAMETER, 0, 100, 0, L"ar", L"artifactreduction"},
};

#undef UNSHARP_ROWS
#undef FINE_TUNING_ROW

namespace {

// N is deduced from the array, so the whole table is added in order. The pointers handed over
// refer to file-scope constants, so they stay valid for the life of the program.
template <size_t N>
void AddRows(Filter* method, const FilterSettingInfo (&rows)[N])
{
    for (const FilterSettingInfo& row : rows)
        method->AddSettingRow(&row);
}

// Sets one value the way the built-in presets are made: state, then value.
void Put(txMethodPreset* preset, int row, int state, float value)
{
    preset->SetState(row, state);
    preset->SetValue(row, value);
}

// Rows 0 to 2: unsharp masking off (values 0, 1, 2.5), or on with the given
// intensity and radius.
void PutUnsharp(txMethodPreset* preset, bool on, float intensity = 1.0f, float radius = 2.5f)
{
    if (on) {
        Put(preset, 0, 1, 1.0f);
        Put(preset, 1, 1, intensity);
        Put(preset, 2, 1, radius);
    } else {
        Put(preset, 0, 0, 0.0f);
        Put(preset, 1, 0, 1.0f);
        Put(preset, 2, 0, 2.5f);
    }
}

} // namespace

void InitKernelSettingsAndPresets(Filter* method)
{
    AddRows(method, kKernelSettingRows);

    // These two presets write the same values that PutUnsharp(preset, true) and PutUnsharp(preset,
    // false) would write.
    txMethodPreset* with = method->NewBuiltInPreset("With Unsharp masking");
    Put(with, 0, 1, 1.0f);
    Put(with, 1, 1, 1.0f);
    Put(with, 2, 1, 2.5f);
    method->AddPreset(with);

    txMethodPreset* without = method->NewBuiltInPreset("Without Unsharp masking");
    Put(without, 0, 0, 0.0f);
    Put(without, 1, 0, 1.0f);
    Put(without, 2, 0, 2.5f);
    method->AddPreset(without);
}

void InitLattixSettingsAndPresets(Filter* method)
{
    AddRows(method, kLattixSettingRows);

    // The fields after the name fill rows 1, 2, 4, 5, 6 and 7 in that order; row 0 and row 3 are
    // fixed by the loop.
    struct Row {
        const char* name;
        float in, ra, de, st, se, aa;
    };
    static const Row presets[] = {
        {"Generic", 1, 2.5f, 5, 50, 40, 0},
        {"Photo - Regular", 2, 2, 10, 50, 40, 0},
        {"Photo - Detailed", 2.5f, 3, 5, 65, 60, 0},
        {"Photo - Soft", 1, 2, 5, 30, 35, 0},
        {"Photo - Portrait", 2.25f, 2.75f, 15, 75, 65, 0},
        {"Photo - Grained", 1.5f, 1.75f, 30, 40, 25, 0},
        {"Graphics - Regular", 1, 2.5f, 10, 75, 70, 0},
        {"Graphics - Strong Edges", 2.25f, 2.75f, 10, 90, 85, 0},
        {"Text", 3, 3.5f, 0, 100, 100, 1},
    };
    for (const Row& p : presets) {
        txMethodPreset* preset = method->NewBuiltInPreset(p.name);
        // Unsharp masking is on in every Lattix preset, so the intensity and radius from the table
        // always take effect.
        PutUnsharp(preset, true, p.in, p.ra);
        Put(preset, 3, 1, 1.0f);
        Put(preset, 4, 1, p.de);
        Put(preset, 5, 1, p.st);
        Put(preset, 6, 1, p.se);
        // The anti-aliasing row is an on/off row, so its value is 0 or 1; only the Text preset
        // turns it on.
        Put(preset, 7, 1, p.aa);
        method->AddPreset(preset);
    }
}

void InitLattixXLSettingsAndPresets(Filter* method)
{
    AddRows(method, kLattixXLSettingRows);

    struct Row {
        const char* name;
        bool unsharp;
        float sh, de, eb, db;
    };
    static const Row presets[] = {
        {"Generic", false, 90, 20, 40, 30},
        {"Photo - Soft", true, 75, 20, 10, 10},
        {"Photo - Detailed", true, 95, 20, 35, 45},
        {"Graphics", false, 100, 0, 80, 10},
        {"Reduce noise/artifacts", false, 0, 15, 0, 60},
        {"Text", false, 100, 0, 100, 0},
        {"Downsize", false, 10, 0, 0, 0},
    };
    for (const Row& p : presets) {
        txMethodPreset* preset = method->NewBuiltInPreset(p.name);
        // Only the on/off flag is passed, so an XL preset with unsharp on gets the default
        // intensity 1 and radius 2.5. For example, "Photo - Soft" writes rows 0 to 2 as 1, 1 and
        // 2.5.
        PutUnsharp(preset, p.unsharp);
        Put(preset, 3, 1, 1.0f);
        Put(preset, 4, 1, p.sh);
        Put(preset, 5, 1, p.de);
        Put(preset, 6, 1, p.eb);
        Put(preset, 7, 1, p.db);
        method->AddPreset(preset);
    }
}

void InitLattixMaxSettingsAndPresets(Filter* method)
{
    AddRows(method, kLattixMaxSettingRows);

    struct Row {
        const char* name;
        bool unsharp;
        float in, ra, sh, fg, ar;
    };
    static const Row presets[] = {
        {"Generic", false, 1, 2.5f, 90, 20, 0},
        {"Photo - Soft", false, 1, 2.5f, 70, 15, 0},
        {"Photo - Detailed", false, 1, 2.5f, 100, 20, 0},
        {"Photo - Extra Detailed", true, 1, 1, 100, 25, 0},
        {"Graphics - Soft", false, 1, 2.5f, 80, 10, 0},
        {"Graphics - Detailed", true, 1, 1.5f, 100, 15, 0},
        {"Graphics - Extra Detailed", true, 1.5f, 2.5f, 100, 25, 0},
        {"Reduce JPEG Artifacts - Light", false, 1, 2.5f, 100, 20, 20},
        {"Reduce JPEG Artifacts - Medium", false, 1, 2.5f, 95, 20, 35},
        {"Reduce JPEG Artifacts - Heavy", false, 1, 2.5f, 85, 20, 50},
        {"Reduce JPEG Artifacts - Extreme", false, 1, 2.5f, 70, 20, 90},
        {"Granular", false, 1, 2.5f, 100, 35, 0},
        {"Downsize", false, 1, 2.5f, 100, 0, 0},
    };
    for (const Row& p : presets) {
        txMethodPreset* preset = method->NewBuiltInPreset(p.name);
        // The in and ra values matter only when unsharp is on. When it is off, PutUnsharp writes 1
        // and 2.5 whatever the table holds. "Photo - Extra Detailed" is on, so it writes intensity
        // 1 and radius 1.
        PutUnsharp(preset, p.unsharp, p.in, p.ra);
        Put(preset, 3, 1, 1.0f);
        Put(preset, 4, 1, p.sh);
        Put(preset, 5, 1, p.fg);
        Put(preset, 6, 1, p.ar);
        method->AddPreset(preset);
    }
}
