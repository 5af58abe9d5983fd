/*
 * Redirects the program's user folder and registry file into a temporary folder for the life of a
 * fixture, and records folder trees for comparison. The constructor sets the variables before it
 * resets the paths, and the destructor undoes the process-wide state.
 */
#include "shellcore/ShellCoreFixtures.h"

#include "foundation/Settings/MorvaPaths.h"
#include "foundation/Settings/PropertyStreamImpl.h"
#include "foundation/Settings/PropertyStreamIntf.h"

namespace orinthe::test {

TUserFolderFixture::TUserFolderFixture() {
    User = Dir.Folder() + "user/";
    std::filesystem::create_directories(User);
    Env.Variables["ORINTHE_USER_HOME"] = User;
    Env.Variables["ORINTHE_REGISTRY"] = Dir.Folder() + "registry.ini";
    ResetMorvaPaths();
    InitPropertyStreams();
    // The handler holds this, so it must not outlive the fixture; the destructor takes it out.
    SetPropertyStreamErrorHandler(
        [this](const std::string&, const std::string& message) { Errors.push_back(message); });
}

TUserFolderFixture::~TUserFolderFixture() {
    SetPropertyStreamErrorHandler(nullptr);
    ResetMorvaPaths();
}

std::string TUserFolderFixture::DesktopFolder(const std::string& name) const {
    return User + "Desktops/" + name + "/";
}

std::string TUserFolderFixture::Write(const std::string& relative,
                                      const std::string& content) const {
    return Dir.Write("user/" + relative, content);
}

std::string TUserFolderFixture::Read(const std::string& relative) const {
    return Dir.Read("user/" + relative);
}

bool TUserFolderFixture::Exists(const std::string& relative) const {
    return platform::EntryExists(User + relative);
}

TFolderSnapshot SnapshotFolder(const std::filesystem::path& folder) {
    TFolderSnapshot snapshot;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        const std::string path = entry.path().string();
        TEntrySnapshot& s = snapshot[path];
        // A folder keeps the default content and date. Its own date changes when entries come and
        // go, so recording it would make otherwise equal trees differ.
        s.Folder = entry.is_directory();
        if (!s.Folder) {
            s.Content = platform::ReadWholeFile(path);
            s.Date = platform::FileDate(path).value_or(platform::TFileTime());
        }
    }
    return snapshot;
}

}  // namespace orinthe::test
