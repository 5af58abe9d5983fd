// orinthe-restart: started by the program after a restore of backed-up data, with the program's
// file name, "ORINTHE" and "brand=<id>", in the program file's folder. It waits until the
// instance that started it has let go of its instance lock ("instance.lock" in the user folder,
// see ui/OneInst), then starts the program from the current folder with "brand=<id>" and ends. The
// program is started with an argument vector, never through a shell, and only by a plain file
// name.
#include <QCoreApplication>
#include <QDir>
#include <QProcess>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "foundation/Settings/DataPaths.h"
#include "platform/FileLocks.h"
#include "shell/Startup/Core/RestoreRestarts.h"
#include "ui/OneInst.h"

namespace {

// How long the old instance may take to end.
constexpr int kWaitForInstanceMs = 120000;

void Fail(const std::string& message) {
    std::fprintf(stderr, "orinthe-restart: %s\n", message.c_str());
}

// True once nobody holds the instance lock of the user folder.
bool WaitForInstanceToEnd() {
    return orinthe::platform::WaitForFileLockFree(
        orinthe::InstanceLockFile(orinthe::GetUserFolder()),
        std::chrono::milliseconds(kWaitForInstanceMs));
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
    std::string error;
    const auto parsed = orinthe::ParseRestarterArguments(args, error);
    if (!parsed) {
        Fail(error);
        return 2;
    }
    if (!WaitForInstanceToEnd()) {
        Fail("the running instance did not end; the program was not started again");
        return 3;
    }
    const QString folder = QDir::currentPath();
    const QString program = folder + "/" + QString::fromStdString(parsed->ProgramFileName);
    if (!QProcess::startDetached(program, {QString::fromStdString(parsed->Brand)}, folder)) {
        Fail("cannot start " + program.toStdString());
        return 4;
    }
    return 0;
}
