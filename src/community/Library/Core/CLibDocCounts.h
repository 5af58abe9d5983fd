// The community library's document counts: the lines of the server page "catcounts", fetched
// as the last step of the automatic update check and kept, sorted as text, in
// "communitydocs.dat" of the Discussion data folder. A reply that is not a whole success, or
// holds no line, leaves the list and the file as they were.
//
// The community layer owns the list (TCommunityDocumentCounts) and hands it to the functions.
//
// Thread-safety: the list is guarded; UpdateCommunityDocumentCounts blocks on the network (the
// update check's worker).
#pragma once

#include <mutex>
#include <string>
#include <vector>

namespace orinthe {

struct TInternetUpdateSteps;

inline constexpr const char* CommunityDocCountsFileName = "communitydocs.dat";
inline constexpr const char* UpdateDocCountsReason =
    "Orinthe is ready to update the document counts.";

class TCommunityDocumentCounts {
  public:
    // Sorts the lines.
    void Set(std::vector<std::string> lines);
    std::vector<std::string> Lines() const;

  private:
    mutable std::mutex FLock;
    std::vector<std::string> FLines;
};

// A transport failure is logged: the counts are not worth an error box of the update check.
void UpdateCommunityDocumentCounts(TCommunityDocumentCounts& counts);
// The list from "communitydocs.dat" (empty without one), sorted.
void LoadCommunityDocumentCounts(TCommunityDocumentCounts& counts);
// The update check's community step; the counts outlive the steps.
void InstallCommunityDocumentCounts(TInternetUpdateSteps& steps, TCommunityDocumentCounts& counts);

}  // namespace orinthe
