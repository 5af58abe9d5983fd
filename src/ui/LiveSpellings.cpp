#include "ui/LiveSpellings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QWebEngineProfile>

#include <filesystem>
#include <memory>
#include <set>
#include <system_error>
#include <vector>

#include "foundation/Logs/AppLogs.h"
#include "foundation/Settings/DataPaths.h"
#include "foundation/Settings/SpellModules.h"
#include "platform/Files.h"
#include "ui/BrowserSchemes.h"

#ifndef ORINTHE_CONVERT_DICT_PROGRAM
#define ORINTHE_CONVERT_DICT_PROGRAM ""
#endif

namespace orinthe {
namespace {

// The engine's name of the user's dictionary: its file is this name + ".bdic".
constexpr const char* kUserLanguage = "orinthe-user";
constexpr int kConvertDeadlineMs = 20000;

struct TLiveSpelling {
    QPointer<QWebEngineProfile> Profile;
    QString Folder;
    QString MainLanguage;
    std::set<std::string> Ignored;
    int Generation = 0;
};

TLiveSpelling& Live() {
    static TLiveSpelling live;
    return live;
}

QString Q(const std::string& s) {
    return QString::fromStdString(s);
}

// Gives the engine the main dictionary alone, then, when the user's has been written, both: a
// new list makes it read the files again.
void UseLanguages(bool withUserWords) {
    TLiveSpelling& live = Live();
    if (!live.Profile) return;
    live.Profile->setSpellCheckLanguages({live.MainLanguage});
    if (withUserWords)
        live.Profile->setSpellCheckLanguages({live.MainLanguage, QString(kUserLanguage)});
}

// Writes the user's dictionary anew from the words and hands it to the engine.
void RebuildUserDictionary() {
    TLiveSpelling& live = Live();
    if (!live.Profile || live.Folder.isEmpty()) return;
    const int generation = ++live.Generation;
    TSpellModule spelling;
    std::set<std::string> words(live.Ignored);
    for (std::string& w : ReadUserWords(spelling.Speller())) words.insert(std::move(w));
    const QString target = QDir(live.Folder).filePath(QString(kUserLanguage) + ".bdic");
    const QString converter = QStringLiteral(ORINTHE_CONVERT_DICT_PROGRAM);
    if (words.empty() || converter.isEmpty() || !QFile::exists(converter)) {
        QFile::remove(target);
        QFile::remove(target + ".words");
        UseLanguages(false);
        if (!words.empty()) AddAppLog("No dictionary converter: the user's words stay underlined");
        return;
    }
    // The converter checks its result word by word and wants more than one: two of the
    // program's own names go along.
    words.insert("Orinthe");
    words.insert("Tolvane");
    std::string dic = std::to_string(words.size()) + "\n";
    for (const std::string& w : words) dic += w + "\n";
    // The word list the dictionary was made from lies beside it: an unchanged list (every start
    // but the first after a change) needs no converter run.
    const std::string madeFrom = target.toStdString() + ".words";
    if (QFile::exists(target) && platform::FileExists(madeFrom)) {
        try {
            if (platform::ReadWholeFile(madeFrom) == dic) {
                UseLanguages(true);
                return;
            }
        } catch (const std::exception&) {
            // Unreadable: made anew below.
        }
    }
    auto dir = std::make_shared<QTemporaryDir>();
    if (!dir->isValid()) return;
    const std::string base = dir->filePath(QStringLiteral("words")).toStdString();
    try {
        platform::WriteFileAtomic(base + ".dic", dic);
        platform::WriteFileAtomic(
            base + ".aff", "SET UTF-8\nTRY esianrtolcdugmphbyfvkwzESIANRTOLCDUGMPHBYFVKWZ'\n");
    } catch (const std::exception& e) {
        AddAppLog(std::string("The user's words could not be written for the engine: ") + e.what());
        return;
    }
    auto* process = new QProcess();
    const QString out = Q(base + ".bdic");
    QObject::connect(
        process, &QProcess::finished, process,
        [process, dir, out, target, madeFrom, dic, generation](int code,
                                                                QProcess::ExitStatus status) {
            process->deleteLater();
            if (generation != Live().Generation) return;
            const bool ok = status == QProcess::NormalExit && code == 0 && QFile::exists(out);
            if (!ok) {
                AddAppLog("The user's words could not be converted for the engine");
                return;
            }
            QFile::remove(target);
            if (!QFile::copy(out, target)) return;
            try {
                platform::WriteFileAtomic(madeFrom, dic);
            } catch (const std::exception&) {
                // Only the next start's saving is lost: it converts again.
            }
            UseLanguages(true);
        });
    QObject::connect(process, &QProcess::errorOccurred, process,
                     [process](QProcess::ProcessError error) {
                         if (error == QProcess::FailedToStart) process->deleteLater();
                     });
    QTimer::singleShot(kConvertDeadlineMs, process, [process] { process->kill(); });
    process->start(converter, {Q(base + ".dic"), out});
}

}  // namespace

void PrepareLiveSpellingFolder() {
    const QByteArray outside = qgetenv("QTWEBENGINE_DICTIONARIES_PATH");
    const QString source =
        outside.isEmpty() ? Q(LiveSpellingDictionaryFolder()) : QFile::decodeName(outside);
    const std::string folder = GetUserFolder() + "Dictionaries/";
    QString use = source;
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (!ec) {
        // The program's dictionaries are linked anew at each start (a new version may bring
        // others); a file of the user's own there is left alone.
        for (const QString& name :
             QDir(source).entryList({QStringLiteral("*.bdic")}, QDir::Files)) {
            const QString link = Q(folder) + name;
            if (QFileInfo(link).isSymLink() || !QFile::exists(link)) {
                QFile::remove(link);
                QFile::link(QDir(source).absoluteFilePath(name), link);
            }
        }
        use = Q(folder);
    }
    Live().Folder = use;
    qputenv("QTWEBENGINE_DICTIONARIES_PATH", QFile::encodeName(use));
}

void SetUpLiveSpelling(QWebEngineProfile* profile) {
    TSpellModule spelling;
    const TSpellSettings& settings = spelling.Speller();
    if (!settings.Options.Has(TSpellOption::soLiveSpelling)) return;
    TLiveSpelling& live = Live();
    live.Profile = profile;
    live.MainLanguage = Q(settings.WebEngineLanguage);
    profile->setSpellCheckLanguages({live.MainLanguage});
    profile->setSpellCheckEnabled(true);
    RebuildUserDictionary();
}

void AcceptLiveSpellingWord(const std::string& word, bool forGood) {
    if (word.empty()) return;
    if (forGood)
        AddToUserWords(TSpellModule().Speller(), word);
    else
        Live().Ignored.insert(word);
    RebuildUserDictionary();
}

}  // namespace orinthe
