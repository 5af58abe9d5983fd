/*
 * Moves form values between the view's cache and the stored files. Restore raises a flag that
 * turns Save into a successful no-op until the view reports its forms or starts another load.
 */
#include "reading/Pages/PageForms.h"

#include "engine/UserPrompts.h"
#include "foundation/Settings/MorvaPaths.h"
#include "reading/Pages/Core/FormUtils.h"
#include "ui/BrowserView.h"

namespace orinthe {

TPageForms::TPageForms(TBrowserView& view) : FView(view) {
    FFormsChanged =
        QObject::connect(&view, &TBrowserView::FormsChanged, [this] { FRestoring = false; });
    FLoadStarted =
        QObject::connect(&view, &QWebEngineView::loadStarted, [this] { FRestoring = false; });
}

TPageForms::~TPageForms() {
    // The lambdas capture this and were connected without a receiver object, so Qt would keep
    // calling them on a destroyed object if the view outlived it.
    QObject::disconnect(FFormsChanged);
    QObject::disconnect(FLoadStarted);
}

bool TPageForms::Save(TBookID book) {
    if (FRestoring || FView.Forms().empty()) return true;
    try {
        SaveFormFields(GetMorvaPath(cpMyDocuments), book, FView.Forms());
        return true;
    } catch (const std::exception& e) {
        UserPrompter().ShowMessage(TPromptKind::pkError, e.what());
        return false;
    }
}

void TPageForms::Restore(TBookID book) {
    const std::vector<TFormFieldUpdate> updates =
        RestoreFormFields(GetMorvaPath(cpMyDocuments), book, FView.Forms());
    if (updates.empty()) return;
    // Raised before the values are sent, so a FormsChanged that arrives during the call still
    // lowers it.
    FRestoring = true;
    FView.SetFormFields(updates);
}

}  // namespace orinthe
