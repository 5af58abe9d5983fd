/*
 * Builds the program's small dialogs and fills them with texts and facts taken from other modules.
 * Some dialogs live on the stack and run in exec(), so control returns once they close; others are
 * allocated, shown with open() and deleted on closing, so their slots own copies of what they need
 * later. The connection test runs through the diagnostics dialog, which acts as its own checker:
 * it raises the busy box, forwards to the socket checker and gets the answer back from the event
 * loop. Help ids travel as a widget property that is looked up through the parents and handed to
 * one process-wide router, which has to be installed first.
 */
#include "shell/Dialogs/AppDialogs.h"

#include <link.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFrame>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "engine/UserPrompts.h"
#include "foundation/GlobalUtils.h"
#include "foundation/Links/ExternalPages.h"
#include "foundation/Program/AppInfo.h"
#include "foundation/Program/Brands.h"
#include "foundation/Program/Versioning.h"
#include "foundation/Settings/DataPaths.h"
#include "foundation/Settings/GlobalSettings.h"
#include "foundation/Settings/MorvaPaths.h"
#include "foundation/Settings/SpellModules.h"
#include "foundation/Text/UserDates.h"
#include "shell/Desktops/Core/Desktops.h"
#include "shell/Dialogs/Core/HelpPages.h"
#include "shell/Dialogs/ProgressDialogs.h"
#include "shell/MainWindow/Core/CommandGuards.h"
#include "shell/MainWindow/Core/MainCommands.h"
#include "shell/Startup/Core/StartupStages.h"
#include "ui/BrowserView.h"
#include "ui/PostedCalls.h"

namespace orinthe {

namespace {

// Reads the bytes as UTF-8, which is what the standard strings passed here have to hold.
QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

// Buttons appear from left to right in the order of the calls. The parent owns the button; the row
// only places it.
QPushButton* AddButton(QHBoxLayout* row, const QString& caption, QWidget* parent) {
    auto* button = new QPushButton(caption, parent);
    row->addWidget(button);
    return button;
}

// "PRETTY_NAME" of /etc/os-release.
std::string Distribution() {
    // A file that cannot be opened leaves the stream failed, so the loop does not run and the
    // result is empty.
    std::ifstream file("/etc/os-release");
    std::string line;
    // rfind with position 0 can match only at the start of the line, so this is a prefix test. The
    // prefix has 12 characters, so PRETTY_NAME="Debian" passes "Debian", still in its quotes, to
    // StripQuotes. The first such line wins.
    while (std::getline(file, line))
        if (line.rfind("PRETTY_NAME=", 0) == 0) return StripQuotes(line.substr(12));
    return {};
}

// Handed to the connection test as its clock, so each call has to read the time afresh.
std::string NowText() {
    return FormatShortDateLongTime(std::chrono::system_clock::now());
}

// The frame shared by the support information and the log viewer: a read-only text above a row of
// buttons. The row starts empty and each caller fills it, wiring the slots to Memo itself. Both
// members belong to the dialog through Qt's ownership and must not be deleted by hand.
class TTextDialog : public QDialog {
  public:
    TTextDialog(const QString& title, const std::vector<std::string>& lines, QWidget* parent)
        : QDialog(parent) {
        setProperty(kHelpContextProperty, kAboutHelpContext);
        setWindowTitle(title);
        auto* layout = new QVBoxLayout(this);
        Memo = new QPlainTextEdit(this);
        Memo->setObjectName("InfoMemo");
        Memo->setReadOnly(true);
        // Keeps one entry on one line; a long path scrolls sideways instead of breaking.
        Memo->setLineWrapMode(QPlainTextEdit::NoWrap);
        QStringList text;
        for (const std::string& l : lines) text << Q(l);
        Memo->setPlainText(text.join("\n"));
        layout->addWidget(Memo, 1);
        Buttons = new QHBoxLayout;
        layout->addLayout(Buttons);
    }
    QPlainTextEdit* Memo;
    QHBoxLayout* Buttons;
};

}  // namespace

// Qt keeps override cursors on a stack, so these objects may nest: the wait cursor stays until the
// outermost one is gone. Each push needs exactly one pop, which is why the class cannot be copied.
TBusyCursor::TBusyCursor() {
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
}

TBusyCursor::~TBusyCursor() {
    QGuiApplication::restoreOverrideCursor();
}

// Reminders -----------------------------------------------------------------------------------

TReminderDlg::TReminderDlg(const std::string& text, QWidget* parent) : QDialog(parent) {
    setWindowTitle("Information");
    auto* layout = new QGridLayout(this);
    auto* icon = new QLabel(this);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(32, 32));
    auto* memo = new QLabel(Q(text), this);
    memo->setObjectName("MsgMemo");
    memo->setWordWrap(true);
    // A label that wraps can be squeezed into a tall, narrow column; the minimum width prevents
    // that.
    memo->setMinimumWidth(321);
    FDontShow = new QCheckBox("Don't show this message again", this);
    FDontShow->setObjectName("DontShow");
    FOK = new QPushButton("OK", this);
    FOK->setDefault(true);
    connect(FOK, &QPushButton::clicked, this, &QDialog::accept);
    layout->addWidget(icon, 0, 0, Qt::AlignTop);
    layout->addWidget(memo, 0, 1);
    layout->addWidget(FDontShow, 1, 1);
    layout->addWidget(FOK, 2, 1, Qt::AlignRight);
}

// The base class would turn Escape into a rejection. The difference matters after closing, because
// the dialog's result is passed to ReminderClosed as its ok argument.
void TReminderDlg::keyPressEvent(QKeyEvent* event) {
    if (event->matches(QKeySequence::Cancel)) {
        accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

namespace {

// The current desktop's switches; null when there is none or it cannot be read.
std::shared_ptr<IPropertyCategory> ReminderSwitches() {
    // A desktop that fails to open must not stop the message. The null result makes the callers
    // show the reminder and skip storing the answer.
    try {
        if (TDesktop* desktop = CurrentDesktop()) return desktop->OpenCategory(kRemindersCategory);
    } catch (const std::exception&) {
    }
    return nullptr;
}

}  // namespace

void ShowReminder(TReminderMessage message, QWidget* parent) {
    // The same category serves the test before the box and the write after it, so the answer goes
    // to the desktop that was asked, even if another became current meanwhile.
    std::shared_ptr<IPropertyCategory> reminders = ReminderSwitches();
    if (reminders && ReminderSwitchedOff(*reminders, message)) return;
    TReminderDlg dialog(ReminderText(message), parent);
    const bool ok = dialog.exec() == QDialog::Accepted;
    // The dialog is still on the stack after exec(), so its check box can be read here.
    if (reminders) ReminderClosed(*reminders, message, ok, dialog.DontShow()->isChecked());
}

// The dialog deletes itself on closing, so the returned pointer is for use while the box is open
// and must not be deleted or kept beyond that. Callers have to expect null.
TReminderDlg* OpenReminder(TReminderMessage message, QWidget* parent, const char* objectName) {
    std::shared_ptr<IPropertyCategory> reminders = ReminderSwitches();
    if (reminders && ReminderSwitchedOff(*reminders, message)) return nullptr;
    auto* dialog = new TReminderDlg(ReminderText(message), parent);
    dialog->setObjectName(objectName);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // The slot's own copy of the shared pointer keeps the category alive after this function has
    // returned. Deletion on close is deferred to the event loop, so the check box still exists
    // when finished is emitted.
    QObject::connect(dialog, &QDialog::finished, dialog, [dialog, reminders, message](int result) {
        RunGuarded("ReminderClose", [&] {
            if (reminders)
                ReminderClosed(*reminders, message, result == QDialog::Accepted,
                               dialog->DontShow()->isChecked());
        });
    });
    dialog->open();
    return dialog;
}

// The HTML message box ----------------------------------------------------------------------------

THTMLMessageDlg::THTMLMessageDlg(const std::string& caption, const std::string& address,
                                 QWidget* parent)
    : QDialog(parent) {
    setWindowTitle(caption.empty() ? QString("Information") : Q(caption));
    auto* layout = new QVBoxLayout(this);
    FBrowser = new TBrowserView(this);
    FBrowser->setObjectName("Browser");
    FBrowser->setMinimumSize(425, 209);
    // The schemes and the handler are set before the page is loaded at the end, so they already
    // hold for the first page. The handler follows each request it is given without looking at it.
    FBrowser->SetLinkSchemes({"http", "https", "file"});
    FBrowser->SetLinkHandler([](const TLinkRequest&) { return TLinkAction::laFollow; });
    layout->addWidget(FBrowser, 1);
    auto* ok = new QPushButton("OK", this);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    layout->addWidget(ok, 0, Qt::AlignHCenter);
    const QUrl url = std::filesystem::exists(address) ? QUrl::fromLocalFile(Q(address))
                                                      : QUrl::fromUserInput(Q(address));
    FBrowser->LoadUrl(url, TPageTrust::ptContent);
}

void ShowHTMLMessage(const std::string& caption, const std::string& address, QWidget* parent) {
    THTMLMessageDlg dialog(caption, address, parent);
    dialog.exec();
}

// About and support information -------------------------------------------------------------------

TSupportFacts GatherSupportFacts(const TCatalogVersionsSource& catalog) {
    // Collects a snapshot; the fields are read once and do not follow later changes.
    TSupportFacts f;
    f.ProgramFile = ExtractFileNamePart(ProgramFileName());
    f.Version = ProgramVersionText();
    f.InstallID = InstallID();
    f.ExePath = GetProgramFolder();
    f.LibPath = GetMorvaPath(cpLibrary);
    f.SharedPath = GetMorvaPath(cpShared);
    f.CatalogPath = SharedFolderPath("Products");
    f.MyDocsPath = GetMorvaPath(cpMyDocuments);
    f.MyDldsPath = GetMorvaPath(cpMyDownloads);
    // An empty source is allowed and leaves the three catalogue fields at their defaults. The
    // source is called once, so all three numbers come from the same answer.
    if (catalog) {
        const TCatalogVersions versions = catalog();
        f.ExpectedCatalogFormat = versions.Expected;
        f.CatalogFormat = versions.Format;
        f.CatalogRevision = versions.Revision;
    }
    f.Interface = ResourceLibrary();
    f.OSName = GetOSName();
    f.OSExtra = Distribution();
    f.FreeSpaceFolder = GetProgramFolder();
    // With an error code the query does not throw: when the folder cannot be examined, FreeBytes
    // keeps its initial value and the other facts are still returned.
    std::error_code error;
    const auto space = std::filesystem::space(f.ExePath, error);
    // The space an ordinary user may fill, which can be less than the free space of the disk.
    if (!error) f.FreeBytes = space.available;
    return f;
}

// The facts are gathered while the dialog is being constructed, so an exception from the catalogue
// leaves this function before anything is shown.
void ShowSupportInfo(QWidget* parent, const TCatalogVersionsSource& catalog) {
    TTextDialog dialog("Support Information", SupportInfoLines(GatherSupportFacts(catalog)),
                       parent);
    dialog.resize(378, 206);
    QPushButton* copy = AddButton(dialog.Buttons, "Copy To Clipboard", &dialog);
    // The stretch between the two buttons pushes Copy to the left edge and OK to the right.
    dialog.Buttons->addStretch();
    QPushButton* ok = AddButton(dialog.Buttons, "OK", &dialog);
    QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
    // Capturing the dialog by reference works because the slot can run only inside exec() below,
    // while the dialog is still in scope.
    QObject::connect(copy, &QPushButton::clicked, &dialog, [&dialog] {
        // The selection only shows the user what was taken; the clipboard gets the whole text,
        // whatever was selected.
        dialog.Memo->selectAll();
        QGuiApplication::clipboard()->setText(dialog.Memo->toPlainText());
        UserPrompter().ShowMessage(TPromptKind::pkInformation, kTextCopiedMessage);
    });
    dialog.exec();
}

namespace {

// An open book under a light, on the program's blue.
QPixmap AboutLogo() {
    // A new pixmap has undefined contents; the gradient fill over the whole rectangle gives each
    // pixel a value before the shapes are painted.
    QPixmap picture(145, 160);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, 160);
    sky.setColorAt(0, QColor(0x1d, 0x3c, 0x6e));
    sky.setColorAt(1, QColor(0x4a, 0x7f, 0xb5));
    p.fillRect(picture.rect(), sky);
    // The gradient has the same centre and radius as the ellipse drawn with it and fades to full
    // transparency at the rim, so the glow has no visible edge. Change both together.
    QRadialGradient light(72, 48, 40);
    light.setColorAt(0, QColor(0xff, 0xf3, 0xc4));
    light.setColorAt(1, QColor(0xff, 0xf3, 0xc4, 0));
    p.setBrush(light);
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPointF(72, 48), 40, 40);
    p.setPen(QPen(QColor(0x5a, 0x3a, 0x1a), 2));
    p.setBrush(QColor(0xfa, 0xf6, 0xe8));
    // The two pages mirror each other about the spine at x = 72: the outer edges lie 54 to either
    // side, at 18 and 126.
    p.drawPolygon(QPolygonF({{72, 92}, {18, 80}, {18, 132}, {72, 144}}));
    p.drawPolygon(QPolygonF({{72, 92}, {126, 80}, {126, 132}, {72, 144}}));
    p.setPen(QPen(QColor(0x9a, 0x8a, 0x70), 1));
    // Four lines of print on each page, 10 apart, sloping towards the spine like the page edges.
    // For i = 3 the left one runs from (26, 122) to (64, 131), still above the lower edge of the
    // page.
    for (int i = 0; i < 4; ++i) {
        p.drawLine(QPointF(26, 92 + i * 10), QPointF(64, 101 + i * 10));
        p.drawLine(QPointF(80, 101 + i * 10), QPointF(118, 92 + i * 10));
    }
    return picture;
}

}  // namespace

// Returns the box unshown and owned by the caller, who chooses between exec() and open(). All the
// widgets are children of the box and go with it.
std::unique_ptr<QDialog> CreateAboutBox(QWidget* parent, TCatalogVersionsSource catalog) {
    auto dialog = std::make_unique<QDialog>(parent);
    QDialog& box = *dialog;
    box.setWindowTitle("About Orinthe");
    box.setProperty(kHelpContextProperty, kAboutHelpContext);
    auto* columns = new QHBoxLayout(&box);
    auto* logo = new QLabel(&box);
    logo->setObjectName("Logo");
    logo->setFrameShape(QFrame::Panel);
    logo->setFrameShadow(QFrame::Sunken);
    logo->setPixmap(AboutLogo());
    columns->addWidget(logo, 0, Qt::AlignTop);
    auto* layout = new QVBoxLayout;
    columns->addLayout(layout);
    auto* title = new QLabel("Orinthe 4.0", &box);
    QFont font("Times New Roman", 24, QFont::Bold);
    title->setFont(font);
    layout->addWidget(title);
    layout->addWidget(
        new QLabel("Orinthe is free software under the GNU GPL, version 3 or later.", &box));
    layout->addWidget(new QLabel("Visit us on the web at:", &box));
    const QString site = Q(ServerURL(""));
    // The one argument fills both places of %1, the link's target and its visible text, so it is
    // escaped for HTML first.
    auto* link = new QLabel(QString("<a href=\"%1\">%1</a>").arg(site.toHtmlEscaped()), &box);
    link->setObjectName("LinkLabel");
    link->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    // The label does not open links by itself; the click is passed to OpenURL.
    QObject::connect(link, &QLabel::linkActivated, &box,
                     [](const QString& url) { OpenURL(url.toStdString()); });
    layout->addWidget(link);
    // Both the brand list and the active brand may be absent; the label then reads "Product: "
    // with nothing after it. A brand with ID 3 and the name Sample would give "Product: 3 -
    // Sample".
    const TBrand* brand = BrandList() ? BrandList()->ActiveBrand() : nullptr;
    auto* brandLabel = new QLabel(
        QString("Product: %1").arg(brand ? Q(std::to_string(brand->ID) + " - " + brand->Name) : ""),
        &box);
    brandLabel->setObjectName("BrandLabel");
    layout->addWidget(brandLabel);
    auto* version = new QLabel(QString("Build %1").arg(Q(ProgramVersionText())), &box);
    version->setObjectName("VersionLabel");
    layout->addWidget(version);
    // The target "#" only makes the text clickable; the slot ignores it.
    auto* info = new QLabel("<a href=\"#\">Support Info</a>", &box);
    info->setObjectName("ProgramInfoLabel");
    // The catalogue source is captured by copy because the box can stay open long after this
    // function has returned. The box itself is the slot's context object, so the reference to it
    // is not used after its destruction.
    QObject::connect(info, &QLabel::linkActivated, &box,
                     [&box, catalog] {
                         RunGuarded("ShowSupportInfo", [&] { ShowSupportInfo(&box, catalog); });
                     });
    layout->addWidget(info);
    auto* ok = new QPushButton("OK", &box);
    ok->setDefault(true);
    QObject::connect(ok, &QPushButton::clicked, &box, &QDialog::accept);
    layout->addWidget(ok, 0, Qt::AlignRight);
    return dialog;
}

void ShowAboutBox(QWidget* parent, TCatalogVersionsSource catalog) {
    // Modal to the window, without a loop of its own: the box frees itself when closed.
    QDialog* box = CreateAboutBox(parent, std::move(catalog)).release();
    // Set here and not in CreateAboutBox, where a caller holding the box in a unique pointer would
    // have it deleted twice.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

// The lines are joined into the text when the dialog is built, so entries logged while it is open
// do not appear in it.
void ShowLogViewer(QWidget* parent, const std::vector<std::string>& lines) {
    TTextDialog dialog("Application Log", lines, parent);
    dialog.resize(454, 276);
    QPushButton* copy = AddButton(dialog.Buttons, "Copy Log to Clipboard", &dialog);
    dialog.Buttons->addStretch();
    QPushButton* close = AddButton(dialog.Buttons, "&Close", &dialog);
    QObject::connect(close, &QPushButton::clicked, &dialog, &QDialog::accept);
    QObject::connect(copy, &QPushButton::clicked, &dialog, [&dialog] {
        dialog.Memo->selectAll();
        QGuiApplication::clipboard()->setText(dialog.Memo->toPlainText());
    });
    dialog.exec();
}

// The check boxes are filled from the speller's options and written back only after OK. The table
// of rows drives both directions, so a further option needs just one more row.
void ShowSpellSettings(QWidget* parent) {
    TSpellModule module;
    QDialog dialog(parent);
    dialog.setWindowTitle(Q(TSpellModule::SpellerGetString()));
    dialog.setProperty(kHelpContextProperty, kSpellingHelpContext);
    auto* layout = new QVBoxLayout(&dialog);
    struct Row {
        TSpellOption Option;
        const char* Caption;
    } rows[] = {
        {TSpellOption::soIgnoreUpperCase, "Ignore words in UPPERCASE"},
        {TSpellOption::soIgnoreWithNumbers, "Ignore words with numbers"},
        {TSpellOption::soPrimaryOnly, "Suggest from the main dictionary only"},
        {TSpellOption::soReportRepeated, "Report doubled words"},
        {TSpellOption::soReportDoubleCaps, "Report DOuble CApitals"},
    };
    // Remembers which option each box stands for, so the loop after the dialog does not depend on
    // the layout.
    std::vector<std::pair<TSpellOption, QCheckBox*>> boxes;
    for (const Row& r : rows) {
        auto* box = new QCheckBox(r.Caption, &dialog);
        box->setChecked(module.Speller().UserOptions.Has(r.Option));
        layout->addWidget(box);
        boxes.emplace_back(r.Option, box);
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    // Cancel, Escape and the window's close button all end here, before any option has been
    // changed.
    if (dialog.exec() != QDialog::Accepted) return;
    for (const auto& [option, box] : boxes)
        module.Speller().UserOptions.Set(option, box->isChecked());
    // Saved once, after all the options are set, so that no half-changed set is stored.
    module.Save();
}

// Walks the objects loaded into the process and reports the path of the first match.
std::string HarfBuzzLoadedText() {
    std::string file;
    // The callback has to convert to a plain C function pointer, so it cannot capture; the result
    // travels through the data pointer instead.
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) {
            // A null name would be undefined behaviour for std::string. The main program is
            // normally listed with an empty name, which matches nothing.
            const std::string name = info->dlpi_name ? info->dlpi_name : "";
            // Matches versioned names such as libharfbuzz.so.0, but not libharfbuzz-subset.so,
            // since ".so" has to follow directly. Returning 0 goes on to the next object.
            if (name.find("libharfbuzz.so") == std::string::npos) return 0;
            *static_cast<std::string*>(data) = name;
            // A value other than zero ends the walk.
            return 1;
        },
        &file);
    return file.empty() ? std::string("libharfbuzz is not loaded.")
                        : "libharfbuzz loaded from " + file;
}

namespace {
// The static inside the function is created on first use, so a router can be installed at any
// point of the startup, whatever the order in which globals are initialised.
std::function<void(int32_t)>& HelpRouter() {
    static std::function<void(int32_t)> router;
    return router;
}
}  // namespace

// Replaces the router set before; an empty function removes it.
void SetHelpRouter(std::function<void(int32_t contextId)> router) {
    HelpRouter() = std::move(router);
}

void ShowHelpContext(int32_t contextId) {
    if (HelpRouter()) HelpRouter()(contextId);
}

// The walk goes past window borders, so a dialog without an id takes the one of the window it was
// opened from. A button in the About box has no id of its own and gets the one set on the box.
int32_t HelpContextOf(const QWidget* widget) {
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        const QVariant value = w->property(kHelpContextProperty);
        // Tests whether the property is there, not its value: an explicit 0 ends the search and
        // hides the ids of the parents.
        if (value.isValid()) return value.toInt();
    }
    return 0;
}

std::string HelpPageFile(int32_t contextId) {
    // The help is installed when its contents page is there.
    std::error_code error;
    // The folder and the page name are joined as they are, so the folder text has to end with its
    // separator.
    const std::string contents = GetDataFolder(dfHelp) + HelpPageName(0);
    // The error code turns a folder that cannot be read into "not installed" instead of an
    // exception.
    if (!std::filesystem::is_regular_file(contents, error)) return {};
    const std::string page = GetDataFolder(dfHelp) + HelpPageName(contextId);
    return std::filesystem::is_regular_file(page, error) ? page : contents;
}

// Diagnostics -----------------------------------------------------------------------------------

TSocketConnectionChecker::TSocketConnectionChecker(int timeoutMs, QObject* parent)
    : QObject(parent), FTimeoutMs(timeoutMs) {}

// Returns at once; the outcome reaches done later, and only one time. Only the TCP connection is
// tried, no request is sent, so reached says nothing about the page itself.
void TSocketConnectionChecker::Check(const std::string& url,
                                     std::function<void(bool reached)> done) {
    const QUrl address(Q(url));
    const int port = address.port(address.scheme() == "https" ? 443 : 80);
    // The socket belongs to the checker and the timer to the socket, so destroying the checker
    // also removes the checks still under way.
    auto* socket = new QTcpSocket(this);
    auto* timer = new QTimer(socket);
    timer->setSingleShot(true);
    // Each connection below holds its own copy of answer, so the flag has to be shared among the
    // copies.
    auto answered = std::make_shared<bool>(false);
    auto answer = [socket, done, answered](bool reached) {
        // The first outcome wins. Without the flag, a timeout that fires between the connection
        // and the delayed deletion would report a second time.
        if (*answered) return;
        *answered = true;
        socket->abort();
        // This usually runs inside one of the socket's own signals, so the socket cannot be
        // deleted on the spot.
        socket->deleteLater();
        done(reached);
    };
    connect(socket, &QTcpSocket::connected, socket, [answer] { answer(true); });
    connect(socket, &QTcpSocket::errorOccurred, socket, [answer] { answer(false); });
    connect(timer, &QTimer::timeout, socket, [answer] { answer(false); });
    // Started before connecting, so the limit also covers the lookup of the host name.
    timer->start(FTimeoutMs);
    if (address.host().isEmpty()) {
        PostCall(socket, "NoHost", [answer] { answer(false); });
        return;
    }
    socket->connectToHost(address.host(), static_cast<quint16>(port));
}

TDiagnosticDlg::TDiagnosticDlg(std::vector<std::string> urls, IConnectionChecker& checker,
                               QWidget* parent)
    : QDialog(parent),
      FReport(std::make_shared<TDiagnosticReport>(ProgramVersionText(), GetOSName())),
      FUrls(std::move(urls)),
      FChecker(checker) {
    // The checker is kept by reference and has to outlive the dialog. The report is shared, so a
    // running test can hold on to it after the dialog has closed.
    setProperty(kHelpContextProperty, kAboutHelpContext);
    setWindowTitle("Diagnostics");
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel("Select which diagnostic tool to run:", this));
    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    layout->addWidget(line);
    FInternet = new QPushButton("Internet Connection Diagnostics", this);
    FCopy = new QPushButton("Copy Results to Clipboard", this);
    // There is nothing to copy before a test has been started.
    FCopy->setEnabled(false);
    auto* av = new QPushButton("Generate Access Violation", this);
    auto* close = new QPushButton("Close", this);
    close->setDefault(true);
    // The order in this list is the order of the buttons from top to bottom.
    for (QPushButton* b : {FInternet, FCopy, av, close}) layout->addWidget(b);
    connect(FInternet, &QPushButton::clicked, this, [this] {
        RunGuarded("Internet Connection Diagnostics", [this] { RunInternetTest(); });
    });
    connect(FCopy, &QPushButton::clicked, this, [this] {
        QGuiApplication::clipboard()->setText(Q(FReport->Text()));
        UserPrompter().ShowMessage(TPromptKind::pkInformation, kDiagnosticsCopiedMessage);
    });
    // A test of the crash reporter: an unexpected exception, not a real fault.
    connect(av, &QPushButton::clicked, this, [] {
        RunGuarded("Generate Access Violation",
                   [] { throw std::runtime_error("Access violation generated for a test"); });
    });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
}

void TDiagnosticDlg::RunInternetTest() {
    // One test at a time, since both would write to the same report.
    if (FReport->Running()) return;
    QPointer<TDiagnosticDlg> self(this);
    // The dialog passes itself as the checker, so each address goes through its own Check and
    // shows the busy box. The answers may arrive after the dialog is gone; the guarded pointer is
    // null then and the closing message is dropped.
    RunConnectionTest(FReport, Settings().ConnectionType, FUrls, *this, NowText,
                      [self](const std::string& message) {
                          TDiagnosticDlg* dialog = self.data();
                          if (!dialog) return;
                          dialog->FInternet->setEnabled(true);
                          UserPrompter().OpenMessage(TPromptKind::pkInformation, message);
                      });
    FCopy->setEnabled(FReport->CopyEnabled());
    // Asks the report again because the test may already be over, with the button enabled by the
    // callback. Disabling it regardless would leave it off with no callback to come.
    if (FReport->Running()) FInternet->setEnabled(false);
}

TDiagnosticDlg::~TDiagnosticDlg() = default;

// Puts the busy box around the real checker's work.
void TDiagnosticDlg::Check(const std::string& url, std::function<void(bool reached)> done) {
    FBusy = std::make_unique<TBusyToken>(kConnectingMessage);
    QPointer<TDiagnosticDlg> self(this);
    try {
        FChecker.Check(url, [self, done](bool reached) {
            // The box is taken down before done is called, because done may start the next check,
            // which raises a new box; a reset afterwards would remove that one. done is called
            // even when the dialog no longer exists.
            if (TDiagnosticDlg* dialog = self.data()) dialog->FBusy.reset();
            done(reached);
        });
    } catch (...) {
        // A check that threw at the start will bring no answer, so nothing else would take the box
        // down.
        FBusy.reset();
        throw;
    }
}

// The two public sites are plain http without a port, so the socket checker tries them on port 80.
std::vector<std::string> DiagnosticAddresses() {
    return {ProductURL(""), "http://www.debian.org/", "http://www.wikipedia.org/"};
}

void ShowDiagnostics(QWidget* parent) {
    // Declared before the dialog so that it is destroyed after it; the dialog holds only a
    // reference.
    TSocketConnectionChecker checker;
    TDiagnosticDlg dialog(DiagnosticAddresses(), checker, parent);
    dialog.exec();
}

void ChooseDocumentToOpen(QWidget* parent, std::function<void(const std::string&)> chosen) {
    auto* dialog = new QFileDialog(parent, "Open Document",
                                   QString::fromStdString(GetMorvaPath(cpMyDocuments)),
                                   "HTML files (*.html *.htm);;All files (*)");
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // fileSelected comes only when a file is accepted, so a cancelled dialog never calls chosen.
    // The function is moved into the slot because the dialog outlives this call.
    QObject::connect(dialog, &QFileDialog::fileSelected, dialog,
                     [chosen = std::move(chosen)](const QString& file) {
                         RunGuarded("Open Document", [&] { chosen(file.toStdString()); });
                     });
    dialog->open();
}

}  // namespace orinthe
