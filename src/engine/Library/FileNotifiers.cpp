#include "engine/Library/FileNotifiers.h"

#include <algorithm>

namespace orinthe {

namespace {

std::string WithoutTrailingSlashes(std::string s) {
    while (!s.empty() && s.back() == '/') s.pop_back();
    return s;
}

std::unique_ptr<TFileNotifier> TheNotifier;

}  // namespace

bool FileIsInFolder(const std::string& fileName, const std::string& folder) {
    // A plain text prefix of the file's folder: sub-folders match, and so does a sibling folder
    // whose name begins with the same text. Handlers rely on hearing of both.
    const size_t slash = fileName.rfind('/');
    const std::string_view fileFolder = slash == std::string::npos
                                            ? std::string_view()
                                            : std::string_view(fileName).substr(0, slash);
    const std::string f = WithoutTrailingSlashes(folder);
    return fileFolder.size() >= f.size() && fileFolder.compare(0, f.size(), f) == 0;
}

void TFileNotifier::Register(const std::string& folder, TFileChangeKinds kinds,
                             const TFileChangeEvent& handler) {
    if (IndexOfHandler(handler) >= 0) return;
    FHandlers.push_back(std::make_shared<THandler>(
        THandler{WithoutTrailingSlashes(folder), kinds, handler, false}));
}

void TFileNotifier::Unregister(const TFileChangeEvent& handler) {
    for (auto it = FHandlers.begin(); it != FHandlers.end(); ++it) {
        if ((*it)->Handler == handler) {
            (*it)->Removed = true;
            FHandlers.erase(it);
            return;
        }
    }
}

int32_t TFileNotifier::IndexOfHandler(const TFileChangeEvent& handler) const {
    // Kept oldest first; positions count from the newest.
    const auto n = static_cast<int32_t>(FHandlers.size());
    for (int32_t i = 0; i < n; ++i)
        if (FHandlers[static_cast<size_t>(n - 1 - i)]->Handler == handler) return i;
    return -1;
}

void TFileNotifier::Notify(const std::string& fileName, TFileChangeKind kind) const {
    // A snapshot, so handlers may register and unregister while the notice goes round.
    const std::vector<std::shared_ptr<THandler>> handlers = FHandlers;
    for (auto it = handlers.rbegin(); it != handlers.rend(); ++it) {
        const auto& h = *it;
        if (h->Removed || !h->Kinds.Contains(kind)) continue;
        if (!FileIsInFolder(fileName, h->Folder)) continue;
        h->Handler(fileName, kind);
    }
}

TFileNotifier* FileNotifier() {
    return TheNotifier.get();
}

void CreateFileNotifier() {
    TheNotifier = std::make_unique<TFileNotifier>();
}

void FreeFileNotifier() {
    TheNotifier.reset();
}

}  // namespace orinthe
