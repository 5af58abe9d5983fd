// Where a running search reports its progress: the interface the shell's progress display
// implements, apart from the search so that the window that shows it needs nothing else of the
// engine. The search calls it on its own thread; the sink is installed from the GUI thread.
#pragma once

#include <cstdint>
#include <string>

namespace orinthe {

// Where a running search reports, from the calling thread.
class ISearchProgress {
  public:
    virtual ~ISearchProgress() = default;
    virtual void SearchStarted(int32_t bookCount) = 0;
    // Before the book with that position in the search order.
    virtual void SearchingBook(int32_t index, const std::string& fileName) = 0;
    // Also after a book failed.
    virtual void SearchEnded() = 0;
};

// The installed progress sink, or null. The caller keeps ownership.
ISearchProgress* SearchProgress();
void SetSearchProgress(ISearchProgress* progress);

}  // namespace orinthe
