// The form fields of the page a book frame shows, kept in the documents folder (FormUtils.h):
// saved from the view's form cache, put back into the page once it has loaded.
//
// Thread-safety: GUI thread only.
#pragma once

#include <QMetaObject>

#include "foundation/Books/MorvaTypes.h"

namespace orinthe {

class TBrowserView;

class TPageForms {
  public:
    explicit TPageForms(TBrowserView& view);
    ~TPageForms();
    TPageForms(const TPageForms&) = delete;
    TPageForms& operator=(const TPageForms&) = delete;

    // Saves what the page's forms hold. A file that cannot be written is logged and reported
    // to the user, never raised; false then.
    bool Save(TBookID book);
    // Puts the saved values of the book's forms into the page that has just loaded.
    void Restore(TBookID book);

  private:
    TBrowserView& FView;
    // Restored values are on their way into the page: until the page reports its forms again,
    // the cache still holds what the page had before, and the files already hold the values.
    bool FRestoring = false;
    QMetaObject::Connection FFormsChanged, FLoadStarted;
};

}  // namespace orinthe
