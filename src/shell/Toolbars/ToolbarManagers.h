// The toolbar factory: one program-wide manager reads the toolbar definitions of the resource
// folder once and builds toolbars and command sets from them by name until the program ends.
// The resource folder holds "toolbars.xml", the picture map and one PNG file per picture name;
// nothing in it is run.
//
// A toolbar comes back without parent: the caller parents it (a frame puts it at its top) and
// it lives as long as that parent, or until the caller deletes it. A command set belongs to the
// caller; frames make QActions of its commands (MakeCommandAction).
//
// Thread-safety: GUI thread only.
#pragma once

#include <QPixmap>

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "shell/Toolbars/Core/PictureMaps.h"
#include "shell/Toolbars/Core/ToolbarDefinitions.h"

class QAction;
class QIcon;
class QObject;
class QWidget;

namespace orinthe {

class TUIToolbar;

// Where pictures come from, by name. Tests give pictures from memory.
class IPictureSource {
  public:
    virtual ~IPictureSource() = default;
    // Raises EToolbarDefinitionError naming the picture when it cannot be loaded.
    virtual QPixmap LoadPicture(const std::string& name) = 0;
};

// The pictures of a resource folder: "<name>.png", or what the picture map gives instead (a
// standard icon of the style, a colour swatch).
class TFolderPictures : public IPictureSource {
  public:
    // Reads the folder's picture map when there is one. Raises EToolbarDefinitionError for a
    // map that cannot be read.
    explicit TFolderPictures(const std::string& folder);
    QPixmap LoadPicture(const std::string& name) override;

  private:
    std::string FFolder;
    std::vector<TPictureEntry> FMap;
};

class TCommandItem {
  public:
    TCommandItem(std::string name, std::string hint, int32_t imageIndex)
        : FName(std::move(name)), FHint(std::move(hint)), FImageIndex(imageIndex) {}
    const std::string& Name() const { return FName; }
    // The display text.
    const std::string& Hint() const { return FHint; }
    // Into the set's Images; -1 without picture.
    int32_t ImageIndex() const { return FImageIndex; }

  private:
    std::string FName;
    std::string FHint;
    int32_t FImageIndex;
};

class TUICommandSet {
  public:
    // First match without regard to letter case; null when there is none.
    const TCommandItem* FindCommand(std::string_view name) const;
    int32_t Count() const { return static_cast<int32_t>(FCommands.size()); }
    const TCommandItem& Commands(int32_t index) const {
        return FCommands.at(static_cast<size_t>(index));
    }
    // The pictures of the commands, one per picture name.
    const std::vector<QPixmap>& Images() const { return FImages; }
    // The command's picture; a null icon without one.
    QIcon Image(const TCommandItem& command) const;

  private:
    friend class TToolbarManager;
    std::vector<TCommandItem> FCommands;
    std::vector<QPixmap> FImages;
};

// A QAction for a command: its hint as text, its picture, its name as object name.
QAction* MakeCommandAction(const TUICommandSet& set, const TCommandItem& command, QObject* parent);

class TToolbarManager {
  public:
    // Reads LibraryPath/toolbars.xml and takes the pictures from the same folder. Raises
    // EToolbarDefinitionError naming the file when it is missing or cannot be read.
    explicit TToolbarManager(const std::string& libraryPath);
    TToolbarManager(const std::string& libraryPath, TXMLResourcesType definitions,
                    std::shared_ptr<IPictureSource> pictures);
    TToolbarManager(const TToolbarManager&) = delete;
    TToolbarManager& operator=(const TToolbarManager&) = delete;

    // The named toolbar (letter case ignored), or null when there is none. Raises
    // EToolbarDefinitionError when one of its pictures cannot be loaded.
    TUIToolbar* CreateToolbar(std::string_view name, QWidget* parent = nullptr) const;
    // The named command set, or null. Raises as CreateToolbar.
    std::unique_ptr<TUICommandSet> CreateCommandSet(std::string_view name) const;

    const std::string& LibraryPath() const { return FLibraryPath; }
    const TXMLResourcesType& Definitions() const { return FDefinitions; }
    IPictureSource& Pictures() const { return *FPictures; }

  private:
    std::string FLibraryPath;
    TXMLResourcesType FDefinitions;
    std::shared_ptr<IPictureSource> FPictures;
};

// The program's manager, which the main window owns (TRegistered) from its toolbar step of stage
// 1; null while none is registered.
TToolbarManager* ToolbarManager();

}  // namespace orinthe
