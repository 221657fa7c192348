#pragma once
// A job: one photo to be resized. Which source it reads, how the source is
// cropped, flipped and turned, what size the result gets, which resize
// method produces it, and where and in which format the result goes. Jobs
// are documents of the toolkit's document/view framework without views of
// their own; they can be made without a display.
#include <cstdint>
#include <wx/datetime.h>
#include <wx/docview.h>
#include <wx/filename.h>
#include "basalt/imagerect.h"
#include "common/sizesettings.h"
#include "common/tximage.h"

class Filter;

class FilterDoc : public wxDocument, public txSizeSettings {
public:
    FilterDoc();
    ~FilterDoc() override;

    // Framework operations.
    bool OnSaveModified() override { return true; }
    bool OnCreate(const wxString& path, long flags) override;
    wxCommandProcessor* OnCreateCommandProcessor() override;
    void Modify(bool modified) override;
    bool DeleteAllViews() override;
    void SetSizeMode(int mode) override;

    // The batch document that holds the job (not owned).
    void SetOwner(wxDocument* owner) { m_owner = owner; }
    wxDocument* GetOwner() const { return m_owner; }

    // Source.
    bool LoadImage(const wxString& path, const wxString& sourceName);
    txImage& GetImage();
    bool ReloadHeader();
    codec::BasicImageInfo GetJobImageInfo();
    basalt::PixelFormat GetPixelFormat() { return GetImage().GetPixelFormat(); }
    basalt::PixelFormat GetSourcePixelFormat() { return GetImage().GetSourcePixelFormat(); }
    wxDateTime GetSourceFileTime() const;
    bool IsImageUpToDate() const;
    bool HasFileSource() const { return m_sourceName.empty(); }
    const wxString& GetSourceName() const { return m_sourceName; }

    // Method.
    void SetMethod(const Filter* method);
    void SetMethodByIndex(int index);
    Filter* GetMethod() const { return m_method; }

    // Selection.
    basalt::ImageRect GetSelection() const { return m_selection; }
    void SetSelection(const basalt::ImageRect& rect);

    // Output.
    void SetOutputFileName(const wxFileName& name) { m_outputFileName = name; }
    wxFileName GetOutputFileName() const { return m_outputFileName; }
    wxString GetOutputFilePath() const { return m_outputFileName.GetFullPath(); }
    void SetOutputFolder(const wxFileName& folder);
    void SetOutputFormat(const wxString& format);
    const wxString& GetOutputFormat() const { return m_outputFormat; }
    bool IsFileOutput() const { return m_outputFormat != "plugin"; }
    bool OutputFileExists() const;
    void SetCreateSubfolders(bool create) { m_createSubfolders = create; }
    bool GetCreateSubfolders() const { return m_createSubfolders; }
    wxFileName GetSaveFolder() const;
    void SetFileExistsAction(int action) { m_fileExistsAction = action; }
    int GetFileExistsAction() const { return m_fileExistsAction; }
    bool IsTestMode() const { return m_testFlag; }
    // True (and the reason logged) when the output path resolves to the
    // source file itself; a run must then not write, whatever the
    // file-exists action says.
    bool OutputWouldOverwriteSource() const;

    // Batch.
    void SettingsChanged() {}
    int GetLeadingSide() const { return m_leadingSide; }
    void SetLeadingSide(int index) { m_leadingSide = index; }

    uint32_t ComputePreviewChecksum(const basalt::RectF& source, const basalt::Rect& destination);

    // Undoable commands.
    bool Crop(const basalt::ImageRect& selection, bool crop);
    bool FlipHorizontal(wxView* view);
    bool FlipVertical(wxView* view);
    bool RotateLeft(wxView* view);
    bool RotateRight(wxView* view);
    bool ResetImage();
    bool ReloadImage();
    // Used by the commands.
    void ApplyCrop(const basalt::RectF& rect, bool scaleSizes);
    void TransformSelection(int quarterTurns, bool flip);

    // Output size.
    void ComputeOutputSize(double* pixelWidth, SizeUnit widthUnit, double* pixelHeight, SizeUnit heightUnit,
                           double* printWidth, SizeUnit printWidthUnit, double* printHeight,
                           SizeUnit printHeightUnit, double* resolution, SizeUnit resolutionUnit);
    void GetOutputPixelSize(double* width, SizeUnit widthUnit, double* height, SizeUnit heightUnit);
    void GetOutputPrintSize(double* width, SizeUnit widthUnit, double* height, SizeUnit heightUnit);
    void GetOutputResolution(double* resolution, SizeUnit unit);
    void GetOutputPixelDimensions(unsigned& width, unsigned& height);
    void UpdateCropAspect();
    bool ExceedsMaxOutputSize();
    bool IsSizeComplete();
    void KeepLeadingDimension();
    void SwapSides();
    void AdaptSizeUnits();
    void ClearSizeValue(int index)
    {
        SetValueAt(index, SU_NONE, -1);
        SetUnitAt(index, SU_NONE);
    }

    // Texts.
    wxString DescribeMethod() const;
    wxString FormatSideText(bool widthSide);
    wxString FormatSizeText();
    wxString GetResizeSummary();
    void Describe(SizeUnit printUnit, SizeUnit resolutionUnit, bool showUnspecified);

    // Job command line.
    wxString BuildCommandLine() const;
    // A relative input path is taken from relativeTo when one is given (the
    // folder of the batch file that holds the line), else from the working
    // folder.
    int ParseCommandLine(const wxString& text, wxPathFormat pathFormat, const wxString& relativeTo = wxString());

private:
    void RecordSourceFileTime();
    struct SolvedSize {
        double W, H, R, Wi, Hi, pw, ph, res;
    };
    SolvedSize SolveSize();

    wxDocument* m_owner = nullptr;
    int m_leadingSide = 0;
    wxDateTime m_sourceFileTime;
    bool m_fileTimeRecorded = false;
    Filter* m_method = nullptr;
    basalt::ImageRect m_selection;
    txImage m_image;
    wxFileName m_outputFileName;
    wxString m_outputFormat;
    bool m_createSubfolders = false;
    int m_fileExistsAction = 0;
    bool m_testFlag = false;
    wxString m_sourceName;

    wxDECLARE_DYNAMIC_CLASS(FilterDoc);
};

// Every job the system makes: width and height share one unit, print width
// and print height another.
class ResampleJobMain : public FilterDoc {
public:
    void SetWidth(SizeUnit unit, double value) override;
    void SetHeight(SizeUnit unit, double value) override;
    void SetPrintWidth(SizeUnit unit, double value) override;
    void SetPrintHeight(SizeUnit unit, double value) override;

private:
    // Sets the field's value; a unit given becomes the unit of the field and
    // of its partner.
    void SetSharingUnit(int field, int partner, SizeUnit unit, double value);

    wxDECLARE_DYNAMIC_CLASS(ResampleJobMain);
};

// The largest output side in pixels: 30000 until the application sets its own.
int GetMaxPixelDimension();
void SetMaxPixelDimension(int pixels);
// The largest side of any output image, in pixels: a larger output is
// refused (ExceedsMaxOutputSize), whatever side the application allows.
int GetMaxOutputSide();
// What the size panel tells the user when an edit over it is refused, in
// the user's language.
wxString LargestOutputSizeMessage();
// What a run tells the user when it refuses a job whose output of width x
// height pixels is over it.
wxString OutputOverLargestSizeMessage(unsigned width, unsigned height);

// Whether two paths name the same file (same device and inode); false when
// either cannot be examined.
bool IsSameFile(const wxString& a, const wxString& b);

// A pixel size (or, with valueIsPixels false, a percentage of reference) in
// unit 0 or 2 (percent of reference), 1 (pixels); -1 for any other unit.
double ConvertPixelSizeToUnit(bool valueIsPixels, SizeUnit unit, double value, double reference);
