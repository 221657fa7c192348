// The unit chooser: which units each category lists, and the translation
// between list position, unit code and size-field index.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <wx/frame.h>

#include "basalt/sizeunits.h"
#include "guicontrols/unitctrl.h"
#include "guitest/guitest.h"

namespace {

struct UnitFixture : testing::Test {
    wxFrame* frame = nullptr;
    void SetUp() override { frame = new wxFrame(nullptr, wxID_ANY, "units"); }
    void TearDown() override
    {
        frame->Destroy();
        guitest::Pump(20);
    }
};

// One row: a category, whether the percent entry is listed, and the expected labels and unit codes
// in list order.
struct ListCase {
    int category;
    bool withPercent;
    std::vector<std::string> names;
    std::vector<int> codes;
};

TEST_F(UnitFixture, EachCategoryListsItsUnitsInCodeOrder)
{
    const ListCase cases[] = {
        {0, true, {"percent", "pixels"}, {0, 1}},
        {0, false, {"pixels"}, {1}},
        {1, true, {"percent", "inch", "mm", "cm", "pica", "point"}, {2, 3, 4, 5, 6, 7}},
        {1, false, {"inch", "mm", "cm", "pica", "point"}, {3, 4, 5, 6, 7}},
        {2, true, {"pixels/inch", "pixels/cm", "percent"}, {8, 9, 10}},
        {2, false, {"pixels/inch", "pixels/cm"}, {8, 9}},
        {3, true, {"percent", "pixels", "inch", "mm", "cm", "pica", "point"}, {2, 1, 3, 4, 5, 6, 7}},
    };
    for (const ListCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "category " << c.category << " percent "
                                        << c.withPercent);
        qvUnitCtrl ctrl(frame, c.category, c.withPercent);
        ASSERT_EQ(ctrl.GetCount(), c.names.size());
        for (size_t i = 0; i < c.names.size(); ++i) {
            EXPECT_EQ(ctrl.GetString(static_cast<unsigned>(i)).utf8_string(), c.names[i]);
            ctrl.SetSelection(static_cast<int>(i));
            EXPECT_EQ(ctrl.GetUnit(), c.codes[i]);
            // Position and code translate both ways.
            ctrl.SetSelection(wxNOT_FOUND);
            ctrl.SetUnit(c.codes[i]);
            EXPECT_EQ(ctrl.GetSelection(), static_cast<int>(i));
        }
    }
}

TEST_F(UnitFixture, StartsOnTheCategoryDefault)
{
    // The defaults are indexed by category number, 0 to 3.
    const int defaults[] = {SU_PIXELS, SU_INCH, SU_DPI, SU_PRINT_PERCENT};
    for (int category = 0; category < 4; ++category) {
        qvUnitCtrl ctrl(frame, category, true);
        EXPECT_EQ(ctrl.GetUnit(), defaults[category]) << category;
    }
}

struct SetCase {
    int category;
    bool withPercent;
    int asked;
    int selected;
};

TEST_F(UnitFixture, UnitsOutsideTheListFallBackToTheDefault)
{
    const SetCase cases[] = {
        {0, true, SU_INCH, SU_PIXELS},
        {0, true, SU_PERCENT, SU_PERCENT},
        {0, false, SU_PERCENT, SU_PIXELS},  // not listed without percent
        {3, true, SU_PRINT_PERCENT, SU_PRINT_PERCENT},
        {3, true, SU_PERCENT, SU_PRINT_PERCENT},  // the one percent entry
        {3, true, SU_DPI, SU_PRINT_PERCENT},
        {1, true, SU_PIXELS, SU_INCH},
        {2, true, SU_MM, SU_DPI},
        {2, true, -1, SU_DPI},
        {3, true, -1, SU_PRINT_PERCENT},
        {3, true, 12, SU_PRINT_PERCENT},
        {1, false, 99, SU_INCH},
    };
    for (const SetCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "category " << c.category << " asked " << c.asked);
        qvUnitCtrl ctrl(frame, c.category, c.withPercent);
        // Selecting position 0 first proves that the result comes from the fallback, not from the
        // earlier selection.
        ctrl.SetSelection(0);
        ctrl.SetUnit(c.asked);
        EXPECT_EQ(ctrl.GetUnit(), c.selected);
    }
}

TEST_F(UnitFixture, NoUnitLeavesNoSelectionAndNoField)
{
    qvUnitCtrl ctrl(frame, 0, true);
    ctrl.SetUnit(SU_NONE);
    EXPECT_EQ(ctrl.GetSelection(), wxNOT_FOUND);
    EXPECT_EQ(ctrl.GetUnit(), SU_NONE);
    // With no unit, both field indexes are 6, outside the 0 to 5 used by the listed units.
    EXPECT_EQ(ctrl.GetWidthFieldIndex(), 6);
    EXPECT_EQ(ctrl.GetHeightFieldIndex(), 6);
}

TEST_F(UnitFixture, FieldIndexesFollowTheSelectedUnit)
{
    struct Case {
        int category;
        int unit;
        int width, height;
    } const cases[] = {
        {0, SU_PIXELS, 0, 1}, {0, SU_PERCENT, 0, 1}, {1, SU_CM, 2, 3},
        {3, SU_PRINT_PERCENT, 2, 3}, {2, SU_DPCM, 4, 5}, {2, SU_RES_PERCENT, 4, 5},
    };
    for (const Case& c : cases) {
        qvUnitCtrl ctrl(frame, c.category, true);
        ctrl.SetUnit(c.unit);
        EXPECT_EQ(ctrl.GetWidthFieldIndex(), c.width) << c.unit;
        EXPECT_EQ(ctrl.GetHeightFieldIndex(), c.height) << c.unit;
    }
}

} // namespace
