// "File already exists": the question of a download whose name is taken. "Replace original",
// "Keep original" (the default) or "Cancel" (also Escape and the close box).
//
// Thread-safety: GUI thread only.
#pragma once

#include <QDialog>

#include "community/Library/Core/DocDownloaders.h"

class QPushButton;

namespace orinthe {

inline constexpr const char* CLOverwriteCaption = "File already exists";
inline constexpr const char* CLOverwriteTitle = "Filename already in use";
inline constexpr const char* CLOverwriteText =
    "A file with this name already exists. Would you like to replace the original file, or keep "
    "the original file by renaming the new file?";

class TCLOverwriteDlg : public QDialog {
    Q_OBJECT
  public:
    explicit TCLOverwriteDlg(QWidget* parent = nullptr);

    // The answer once it closed.
    TClashChoice Choice() const { return FChoice; }
    QPushButton* ReplaceButton() const { return FReplace; }
    QPushButton* KeepButton() const { return FKeep; }
    QPushButton* CancelButton() const { return FCancel; }

  private:
    TClashChoice FChoice = TClashChoice::Cancel;
    QPushButton* FReplace = nullptr;
    QPushButton* FKeep = nullptr;
    QPushButton* FCancel = nullptr;
};

}  // namespace orinthe
