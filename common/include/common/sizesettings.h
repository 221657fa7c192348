#pragma once
// The wanted output size of a job: up to six values (pixel width and height,
// print width and height, horizontal and vertical resolution), each with its
// unit, and the size mode that derives what is not given.

#include <wx/string.h>

#include "basalt/sizeunits.h"

class wxCmdLineParser;

// How values that are not given follow from those that are.
enum SizeMode : int {
    SM_AS_GIVEN = 0,      // a missing side keeps the source's scale
    SM_WIDTH_LEADS = 2,
    SM_HEIGHT_LEADS = 3,
    SM_CROP_TO_ASPECT = 4,
    SM_FIT_IN_BOX = 5,
    SM_UNSET = 6          // a job that has not been given a mode yet
};

// Results of txSizeSettings::ParseCommandLine.
enum : int {
    SIZE_ERR_WIDTH_VALUE = -0xfffe,
    SIZE_ERR_HEIGHT_VALUE = -0xfffd,
    SIZE_ERR_WIDTH_UNIT = -0xfffb,
    SIZE_ERR_HEIGHT_UNIT = -0xfffa,
    SIZE_ERR_PRINT_WIDTH = -0xfff9,
    SIZE_ERR_PRINT_HEIGHT = -0xfff8,
    SIZE_ERR_RESOLUTION = -0xfff7
};

class txSizeSettings {
public:
    // Cleared; the mode is left to the owner.
    txSizeSettings();
    virtual ~txSizeSettings() = default;

    // A unit of SU_NONE keeps the field's unit.
    virtual void SetWidth(SizeUnit unit, double value);
    virtual void SetHeight(SizeUnit unit, double value);
    virtual void SetPrintWidth(SizeUnit unit, double value);
    virtual void SetPrintHeight(SizeUnit unit, double value);
    virtual SizeUnit GetWidthUnit() const;
    virtual void SetWidthUnit(SizeUnit unit);
    virtual bool HasWidthUnit() const;
    virtual SizeUnit GetPrintWidthUnit() const;
    virtual void SetPrintWidthUnit(SizeUnit unit);
    virtual bool HasPrintWidthUnit() const;
    virtual SizeUnit GetPrintHeightUnit() const;
    virtual void SetPrintHeightUnit(SizeUnit unit);
    virtual bool HasPrintHeightUnit() const;
    virtual void SetPixelUnits(SizeUnit unit);
    virtual void SetPrintUnits(SizeUnit unit);
    virtual SizeUnit GetHeightUnit() const;
    virtual void SetHeightUnit(SizeUnit unit);
    virtual bool HasHeightUnit() const;
    virtual void SetSizeMode(int mode);

    int GetSizeMode() const { return m_sizeMode; }
    // -1 means not given; index is a size-field index (SF_...).
    double GetValueAt(int index) const { return m_values[index]; }
    SizeUnit GetUnitAt(int index) const { return m_units[index]; }
    bool IsGivenAt(int index) const { return m_values[index] >= 0.0; }

    void SetValueAt(int index, SizeUnit unit, double value);
    void SetUnitAt(int index, SizeUnit unit);
    // Every value -1, every unit SU_NONE; the mode stays.
    void Clear();
    // Other ends up with the given values and their units, and this mode.
    void CopyTo(txSizeSettings* other) const;

    // The pixel value when given, else the print value.
    bool HasWidth(double* value = nullptr) const;
    bool HasHeight(double* value = nullptr) const;
    // The first given value with a valid unit among the sizes or the
    // resolutions; SU_NONE when there is none.
    SizeUnit GetSizeUnit(double* value = nullptr) const;
    SizeUnit GetResolutionUnit(double* value = nullptr) const;

    // A print unit sets the print field, any other the pixel field.
    void SetWidthInUnit(SizeUnit unit, double value);
    void SetHeightInUnit(SizeUnit unit, double value);

    // "-w 1200pixels -h 50% " and so on, one option per given value.
    wxString ToCommandLine() const;
    // Reads the size options from a parser that has already parsed its text;
    // 0, or the code of the first bad option (earlier ones stay applied).
    int ParseCommandLine(const wxCmdLineParser& parser, int parserFlags);
    // Parses a text of size options; errors are dropped.
    void ParseCommandLineText(const wxString& text, int parserFlags);

    // Declares the five size options on a parser.
    static void AddCommandLineOptions(wxCmdLineParser& parser);

private:
    SizeUnit FirstValidUnit(int first, int last, double* value) const;

    double m_values[SF_COUNT];
    SizeUnit m_units[SF_COUNT];
    int m_sizeMode = SM_AS_GIVEN;
};
