// The "Catalog Viewer": what the catalogue filter gives for a brand, the offers switch, owned
// products shown or not and a date. "Display" reads the Products folder's catalogue afresh each
// time and fills a read-only tree, one node per category with its products.
//
// Thread-safety: GUI thread only.
#pragma once

#include <QDialog>

class QCheckBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class QTreeWidget;

namespace orinthe {

inline constexpr const char* CatalogViewerTitle = "Catalog Viewer";

class TCatalogViewerDlg : public QDialog {
    Q_OBJECT
  public:
    explicit TCatalogViewerDlg(QWidget* parent = nullptr);

    QLineEdit* BrandEdit() const { return FBrand; }
    QCheckBox* SpecialsBox() const { return FSpecials; }
    QCheckBox* OwnedBox() const { return FOwned; }
    QDateEdit* DateEdit() const { return FDate; }
    QPushButton* DisplayButton() const { return FDisplay; }
    QTreeWidget* Tree() const { return FTree; }

    // Fills the tree; a brand that is no number raises EInternalException.
    void Display();

  private:
    QLineEdit* FBrand;
    QCheckBox* FSpecials;
    QCheckBox* FOwned;
    QDateEdit* FDate;
    QPushButton* FDisplay;
    QTreeWidget* FTree;
};

// Opens the viewer (window-modal, with open()); it deletes itself when closed.
TCatalogViewerDlg* ShowCatalogViewer(QWidget* parent);

}  // namespace orinthe
