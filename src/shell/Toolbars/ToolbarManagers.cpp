/*
 * Turns parsed definitions into live toolbars and command sets. The manager keeps the definitions
 * and one picture source for both builders; a build finds its definition by name, loads a picture
 * once however its name is capitalised, and adds the toolbar's or set's name to the error when a
 * picture fails. A toolbar takes two passes, pictures first and then the controls from left to
 * right, so a picture that fails stops the build before a control exists. The positions given here
 * are starting values for the toolbar's own layout.
 */
#include "shell/Toolbars/ToolbarManagers.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QIcon>
#include <QLabel>
#include <QMetaEnum>
#include <QPainter>
#include <QStyle>

#include <filesystem>

#include "foundation/Containers/Registrations.h"
#include "foundation/GlobalUtils.h"
#include "platform/Files.h"
#include "shell/Controls/ScriptureCombos.h"
#include "shell/Controls/VirtualCombos.h"
#include "shell/Toolbars/GrabHandles.h"
#include "shell/Toolbars/UIToolbars.h"

namespace orinthe {

namespace {

// Side in pixels of the square that both swatches and standard icons are made for.
constexpr int kSwatchSize = 16;
constexpr int32_t kToolbarTint = 220;
constexpr const char* kMainToolbar = "MainToolbar";

std::string Quoted(std::string_view text) {
    return "\"" + std::string(text) + "\"";
}

// The name must be spelled exactly as the QStyle enumerator, such as "SP_TrashIcon", because the
// key lookup heeds letter case. An unknown name gives a null pixmap, which LoadPicture turns into
// its error.
QPixmap StandardPicture(const std::string& name) {
    const QMetaEnum pixmaps = QMetaEnum::fromType<QStyle::StandardPixmap>();
    bool ok = false;
    const int value = pixmaps.keyToValue(name.c_str(), &ok);
    if (!ok) return {};
    const QIcon icon =
        QApplication::style()->standardIcon(static_cast<QStyle::StandardPixmap>(value));
    return icon.pixmap(kSwatchSize, kSwatchSize);
}

// A text QColor cannot parse gives a null pixmap, reported by LoadPicture like any other failure.
QPixmap SwatchPicture(const std::string& colourName) {
    const QColor colour(QString::fromStdString(colourName));
    if (!colour.isValid()) return {};
    QPixmap swatch(kSwatchSize, kSwatchSize);
    swatch.fill(Qt::transparent);
    QPainter painter(&swatch);
    painter.setPen(QColor(96, 96, 96));
    painter.setBrush(colour);
    // The pen adds one pixel to the right and below, so a rectangle of 13 from 1 covers pixels 1
    // to 14 and leaves a clear edge of one pixel on all four sides of the 16.
    painter.drawRect(1, 1, kSwatchSize - 3, kSwatchSize - 3);
    return swatch;
}

// The pictures of one build, each loaded once however many items name it.
class TBuildPictures {
  public:
    explicit TBuildPictures(IPictureSource& source) : FSource(source) {}
    const QPixmap& Get(const std::string& name) {
        const std::string key = LowerCaseAsciiText(name);
        auto it = FPictures.find(key);
        // The key ignores letter case but the source gets the name as first asked for, so the
        // first spelling decides what is loaded. A load that raises stores nothing. Map nodes do
        // not move, so references handed out earlier stay valid as pictures are added.
        if (it == FPictures.end()) it = FPictures.emplace(key, FSource.LoadPicture(name)).first;
        return it->second;
    }

  private:
    IPictureSource& FSource;
    std::map<std::string, QPixmap> FPictures;
};

// An odd difference is rounded towards zero: 30 and 25 give 2. A control taller than the toolbar
// gets a negative top and overhangs both edges.
int CentredTop(int toolbarHeight, int controlHeight) {
    return (toolbarHeight - controlHeight) / 2;
}

// Places a control of its own (or the size entry's) width at X, centred; returns it.
QWidget* Place(QWidget* control, const TXMLToolbarType& def, const TXMLItemType& item, int x) {
    const TItemSize size = ResolveItemSize(def, item);
    // Leaves a pixel free above and below: in a toolbar of 30 a control that wants 34 gets 28. The
    // lower bound of 1 keeps the height positive in a very low toolbar. A height in the size entry
    // is not used here.
    const int h = std::min(control->sizeHint().height(), std::max(def.Height - 2, 1));
    control->resize(size.Width.value_or(control->width()), h);
    // Must follow the resize, as the top is worked out from the height the control really took.
    control->move(x, CentredTop(def.Height, control->height()));
    return control;
}

// The last resort for kinds without a phrase of their own is the item's name, so an image button
// with neither hint nor caption is announced by the name that owners address it by.
std::string AccessibleItemName(const TXMLItemType& item, TItemKind kind) {
    if (!item.Hint.empty()) return item.Hint;
    if (!item.Caption.empty()) return item.Caption;
    switch (kind) {
        case TItemKind::ikScriptureCombo:
            return "Scripture reference";
        case TItemKind::ikVirtualCombo:
            return "Go to";
        case TItemKind::ikDatePicker:
            return "Date";
        default:
            return item.Name;
    }
}

}  // namespace

// TFolderPictures -------------------------------------------------------------------------------

TFolderPictures::TFolderPictures(const std::string& folder)
    : FFolder(platform::IncludeTrailingSlash(folder)) {
    const std::string mapFile = FFolder + kPictureMapFileName;
    std::error_code error;
    // The overload with an error code does not throw; a path that cannot be examined counts as no
    // map, and names then lead straight to PNG files.
    if (std::filesystem::exists(mapFile, error))
        FMap = ReadPictureMap(LoadFileString(mapFile), mapFile);
}

// A standard icon wins over a swatch when an entry has both. An entry with neither still matters,
// since its own spelling of the name goes into the file path. All three ways report failure as a
// null picture, so the one check at the end covers them, with the place tried kept for the
// message.
QPixmap TFolderPictures::LoadPicture(const std::string& name) {
    const TPictureEntry* entry = FindPicture(FMap, name);
    QPixmap picture;
    std::string from;
    if (entry && !entry->StandardIcon.empty()) {
        picture = StandardPicture(entry->StandardIcon);
        from = "the standard icon " + entry->StandardIcon;
    } else if (entry && !entry->Swatch.empty()) {
        picture = SwatchPicture(entry->Swatch);
        from = "the colour " + entry->Swatch;
    } else {
        from = FFolder + (entry ? entry->Name : name) + ".png";
        picture.load(QString::fromStdString(from), "PNG");
    }
    if (picture.isNull())
        throw EToolbarDefinitionError("The picture " + Quoted(name) + " cannot be loaded from " +
                                      from + ".");
    return picture;
}

// TUICommandSet --------------------------------------------------------------------------------

const TCommandItem* TUICommandSet::FindCommand(std::string_view name) const {
    // The result points into the set's own list and is valid only as long as the set lives.
    for (const auto& command : FCommands)
        if (SameTextNoCase(command.Name(), name)) return &command;
    return nullptr;
}

QIcon TUICommandSet::Image(const TCommandItem& command) const {
    const int32_t index = command.ImageIndex();
    // The sign is tested before the cast, because -1 would become a huge unsigned index.
    if (index < 0 || index >= static_cast<int32_t>(FImages.size())) return {};
    return QIcon(FImages[static_cast<size_t>(index)]);
}

// The parent deletes the action; with a null parent that falls to the caller.
QAction* MakeCommandAction(const TUICommandSet& set, const TCommandItem& command, QObject* parent) {
    auto* action = new QAction(set.Image(command), QString::fromStdString(command.Hint()), parent);
    action->setObjectName(QString::fromStdString(command.Name()));
    return action;
}

// TToolbarManager ------------------------------------------------------------------------------

TToolbarManager::TToolbarManager(const std::string& libraryPath)
    : FLibraryPath(libraryPath),
      FDefinitions(
          LoadToolbarDefinitions(platform::IncludeTrailingSlash(libraryPath) + kToolbarsFileName)),
      FPictures(std::make_shared<TFolderPictures>(libraryPath)) {}

// Reads nothing from the folder: the path is only kept for LibraryPath, while definitions and
// pictures come ready made. The picture source may be shared with others, but must not be null
// when a build needs a picture.
TToolbarManager::TToolbarManager(const std::string& libraryPath, TXMLResourcesType definitions,
                                 std::shared_ptr<IPictureSource> pictures)
    : FLibraryPath(libraryPath),
      FDefinitions(std::move(definitions)),
      FPictures(std::move(pictures)) {}

TUIToolbar* TToolbarManager::CreateToolbar(std::string_view name, QWidget* parent) const {
    const TXMLToolbarType* def = FindToolbarDef(FDefinitions, name);
    if (!def) return nullptr;
    // The main toolbar takes the palette's base colour, the others a workspace tint. The colour is
    // read once, at building.
    const QColor colour = SameTextNoCase(name, kMainToolbar)
                              ? QApplication::palette().color(QPalette::Base)
                              : WorkspaceTintColor(kToolbarTint);
    auto toolbar = std::make_unique<TUIToolbar>(def->Height, colour);
    toolbar->setObjectName(QString::fromStdString(def->Name));

    // Lives for this call only, so building the same toolbar again asks the source again.
    TBuildPictures pictures(*FPictures);
    try {
        for (const auto& item : def->Contents) {
            // An unknown kind yields an empty optional, which also differs from ikImageButton and
            // is skipped.
            if (FindItemKind(item.Kind) != TItemKind::ikImageButton) continue;
            for (const std::string* picture : {&item.Image, &item.DisabledImage})
                if (!picture->empty()) pictures.Get(*picture);
        }
    } catch (const EToolbarDefinitionError& e) {
        throw EToolbarDefinitionError("The toolbar " + Quoted(def->Name) +
                                      " cannot be built: " + e.what());
    }

    // Left edge of the next item. With margins of 2 on both sides, a control 24 wide that starts
    // from x 0 sits at 2 and leaves x at 28.
    int x = 0;
    TUIToolbar* bar = toolbar.get();
    for (const auto& item : def->Contents) {
        const auto kind = FindItemKind(item.Kind);
        // Skipped before the margins are added, so an unknown kind leaves no gap.
        if (!kind) continue;
        const TItemKindRow& row = ItemKindRow(*kind);
        x += row.LeftMargin;
        QWidget* control = nullptr;
        switch (*kind) {
            case TItemKind::ikSpacer:
            case TItemKind::ikBlank: {
                // Each control is a child of the bar from the start, so the unique_ptr frees it
                // along with the toolbar if something below throws.
                auto* shape = new TToolbarShape(*kind == TItemKind::ikSpacer, bar);
                int w = 2;
                // Only a blank heeds the size entry; a spacer is always 2 wide.
                if (*kind == TItemKind::ikBlank) w = ResolveItemSize(*def, item).Width.value_or(w);
                // Divides first, so the result is a multiple of 3: a height of 30 gives 7 * 3 =
                // 21, placed at top 4.
                const int h = def->Height / 4 * 3;
                shape->setGeometry(x, CentredTop(def->Height, h), w, h);
                control = shape;
                break;
            }
            case TItemKind::ikImageButton: {
                auto* button = new TImageButton(bar);
                bar->RelayButton(button);
                button->SetTransparent(false);
                // Served from the pictures gathered in the first pass, so no load can fail at this
                // point.
                if (!item.Image.empty()) button->SetPicture(pictures.Get(item.Image));
                if (!item.DisabledImage.empty())
                    button->SetDisabledPicture(pictures.Get(item.DisabledImage));
                button->SetCaption(item.Caption);
                button->SetHint(item.Hint);
                button->SetMenuButton(item.IsMenu);
                button->SetAutoSize(item.Caption.empty());
                // Comes before the explicit size, as the button's own width or height stands in
                // for whichever the definition leaves out.
                button->AdjustSize();
                const TItemSize size = ResolveItemSize(*def, item);
                button->resize(size.Width.value_or(button->width()),
                               size.Height.value_or(button->height()));
                button->move(x, CentredTop(def->Height, button->height()));
                button->SetTwoState(item.TwoState);
                control = button;
                break;
            }
            case TItemKind::ikGrabHandle: {
                auto* handle = new TGrabHandle(bar);
                handle->SetColor(bar->Color());
                // Sits at the left edge whatever x is and fills the whole height, yet its width
                // still moves x on for the items after it.
                handle->setGeometry(0, 0, handle->width(), def->Height);
                handle->SetHint(item.Hint);
                control = handle;
                break;
            }
            case TItemKind::ikScriptureCombo: {
                auto* combo = new TScriptureCombo(bar);
                bar->RelayNavigate(combo);
                control = Place(combo, *def, item, x);
                break;
            }
            case TItemKind::ikVirtualCombo: {
                auto* combo = new TVirtualCombo(bar);
                bar->RelayNavigate(combo);
                control = Place(combo, *def, item, x);
                break;
            }
            // Neither this combo box nor the date picker is hooked to a relay; an owner finds it
            // by name and connects to its signals.
            case TItemKind::ikComboBox: {
                auto* combo = new QComboBox(bar);
                combo->setEditable(false);
                control = Place(combo, *def, item, x);
                break;
            }
            case TItemKind::ikDatePicker: {
                auto* date = new QDateEdit(bar);
                date->setCalendarPopup(true);
                control = Place(date, *def, item, x);
                break;
            }
            case TItemKind::ikLabel: {
                auto* label = new QLabel(QString::fromStdString(item.Caption), bar);
                // A label is as wide as its text and ignores the size entry; it needs its size
                // before it can be centred.
                label->adjustSize();
                label->move(x, CentredTop(def->Height, label->height()));
                control = label;
                break;
            }
        }
        // FindItem matches on this object name. The control is used unchecked from here on, so a
        // new kind needs a case above that sets it.
        control->setObjectName(QString::fromStdString(item.Name));
        // A screen reader names every control: its hint, else its caption, else what it takes.
        if (control->accessibleName().isEmpty())
            control->setAccessibleName(QString::fromStdString(AccessibleItemName(item, *kind)));
        x += control->width();
        x += row.RightMargin;
    }
    // Setting the parent leaves the toolbar hidden until it is shown, by itself or with its
    // parent.
    if (parent) toolbar->setParent(parent);
    return toolbar.release();
}

std::unique_ptr<TUICommandSet> TToolbarManager::CreateCommandSet(std::string_view name) const {
    const TXMLCommandsetType* def = FindCommandSetDef(FDefinitions, name);
    if (!def) return nullptr;
    auto set = std::make_unique<TUICommandSet>();
    // Lower-cased picture name to its place in FImages. Commands with the images "Open", none and
    // "open" get the indexes 0, -1 and 0, with one picture stored.
    std::map<std::string, int32_t> indexes;
    for (const auto& command : def->Commands) {
        int32_t index = -1;
        if (!command.Image.empty()) {
            const std::string key = LowerCaseAsciiText(command.Image);
            auto it = indexes.find(key);
            if (it == indexes.end()) {
                QPixmap picture;
                try {
                    picture = FPictures->LoadPicture(command.Image);
                } catch (const EToolbarDefinitionError& e) {
                    throw EToolbarDefinitionError("The command set " + Quoted(def->Name) +
                                                  " cannot be built: " + e.what());
                }
                // Stored first, so that the size less one is the new picture's index. A failed
                // load has already raised, and the half-built set is freed with its pointer.
                set->FImages.push_back(picture);
                it = indexes.emplace(key, static_cast<int32_t>(set->FImages.size()) - 1).first;
            }
            index = it->second;
        }
        set->FCommands.emplace_back(command.Name, command.Hint, index);
    }
    return set;
}

// Asks the registration on every call, so the answer changes as a manager is registered or
// withdrawn; callers should check for null.
TToolbarManager* ToolbarManager() {
    return TRegistered<TToolbarManager>::Current();
}

}  // namespace orinthe
