// The copy of a book page. The page builds the fragment of its selection itself (PageCopying.js,
// a module of the frame's bridge) and answers with its HTML, its text and the unit anchors
// before its first and last characters; this side adds the source (the book's title, or the
// verses and the Bible's short name), fills the clipboard with HTML and plain text, copies a
// picture when nothing is selected, and copies the contents link of a clicked place for authors.
// Content the publisher marked "fsnocopy" is refused with a message.
//
// Thread-safety: GUI thread only.
#pragma once

#include <QObject>
#include <QPoint>

#include <functional>
#include <optional>
#include <string>

class QJsonObject;

namespace orinthe {

class TBookContentFrame;

inline constexpr const char* kNoCopyMessage =
    "Due to publisher restrictions, this material may not be copied.";

// What goes to the clipboard.
struct TCopiedFragment {
    std::string Html;
    std::string Text;
};

class TPageCopier : public QObject {
    Q_OBJECT

  public:
    explicit TPageCopier(TBookContentFrame& frame);

    // Copies the selection; without one, the picture at the point (a point of the page, by
    // default the mouse pointer's).
    void CopySelection(std::optional<QPoint> point = std::nullopt);
    // Copies a link to the contents entry at or before the page point, as text.
    void CopyTOCLinkAtPoint(const QPoint& clientPos);

    // After each copy has been answered, whether anything went to the clipboard.
    std::function<void(bool copied)> OnCopied;

  private:
    void Copied(const QJsonObject& answer);
    bool CopyPicture(const std::string& url);
    void AddSource(TCopiedFragment& fragment, const QJsonObject& answer);
    int32_t PointPosition(const QJsonObject& point);
    void Done(bool copied);

    TBookContentFrame& FFrame;
};

// The file inside folder that a picture's address names, for file addresses only; empty when it
// lies outside the folder.
std::string PictureFileInFolder(const std::string& url, const std::string& folder);

}  // namespace orinthe
