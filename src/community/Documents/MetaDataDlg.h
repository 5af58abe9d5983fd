// "Document Properties": the author and the title of one of the user's documents. The dialog
// holds no logic: the document window fills both fields, opens it with open() and, on accepted,
// reads them back and decides whether the document changes.
//
// Thread-safety: GUI thread only.
#pragma once

#include <QDialog>

#include <string>

class QLineEdit;
class QPushButton;

namespace orinthe {

class TfrmMetaDlg : public QDialog {
    Q_OBJECT
  public:
    explicit TfrmMetaDlg(QWidget* parent = nullptr);

    QLineEdit* leAuthor() const { return FAuthor; }
    QLineEdit* leTitle() const { return FTitle; }
    QPushButton* OKButton() const { return FOK; }
    QPushButton* CancelButton() const { return FCancel; }
    void SetTexts(const std::string& author, const std::string& title);
    std::string Author() const;
    std::string Title() const;

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    QLineEdit* FAuthor;
    QLineEdit* FTitle;
    QPushButton* FOK;
    QPushButton* FCancel;
};

}  // namespace orinthe
