#pragma once
// The product family's application: the document manager through which every
// job document is made, and the process's use of the OpenCL layer.
#include "app/qvimageapp.h"
#include "gfxlib/openclcontext.h"

class txDocManager;

class txAppBase : public qvImageApp {
public:
    txAppBase();
    ~txAppBase() override;

    // A new job (made through the document manager, which is made on first
    // use) with an empty file name and the batch as its owner.
    FilterDoc* CreateJobDocument(wxDocument* batch) override;
    // The main frame deletes the manager when it closes; a later job makes
    // a new one.
    void DeleteDocManager();
    txDocManager* GetDocManager() const { return m_docManager; }

protected:
    virtual void InitHook() {}

    txDocManager* m_docManager = nullptr;
    gfx::OpenCLUsage m_openCLUsage;
};
