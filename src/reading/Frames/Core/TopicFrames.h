// The Qt-free half of the topic view (reading/Frames/TopicContentFrames.h): where a topical book
// opens from the window parameters, the display text of an outline caption, the outline's export
// (TTopicsExport, template "Topics") and the headword list behind the view's navigator.
//
// Thread-safety: GUI thread only (the headword filter uses the program's TOC cache).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "engine/Documents/TopicNodes.h"
#include "engine/Links/JumpManagers.h"
#include "engine/Readers/ReaderIntf.h"
#include "reading/Exports/Core/ExportsIntf.h"
#include "shell/Controls/Core/ListManagerIntf.h"

namespace orinthe {

inline constexpr const char* kTopicsTemplate = "Topics";

// The position a topical book opens at: "TocPath" (with "pub" and "book" naming the volume)
// decides when present, else "sec", else the start of the hexadecimal "block" (up to "#"); a
// path that names no entry, a block outside the book's text sections or nothing at all gives 1.
int32_t TopicStartPosition(IBookReader& reader, const TParamLines& params);

// A caption or link of the outline as text: the book's bytes as UTF-8, HTML entities decoded,
// runs of blanks made one, trimmed.
std::string TopicCaptionText(std::string_view raw, bool utf8);

// Writes the outline under Root as nested lists: a caption with children opens a list, a link
// without children is a list item, any other entry is a line (a line break between two of one
// level). Every list opened is closed. Captions are escaped for the formatter.
void WriteTopicOutline(const TTopicNode& root, bool utf8, IDataFormatter& formatter);

// The outline's export: tag "name" is the title line, "data" the outline.
class TTopicsExport : public IDataExporter {
  public:
    // Root must outlive the export.
    TTopicsExport(std::string title, const TTopicNode& root, bool utf8);
    std::string GetTemplateName() override { return kTopicsTemplate; }
    void WriteTag(const std::string& tag, IDataFormatter& formatter) override;

  private:
    std::string FTitle;
    const TTopicNode& FRoot;
    bool FUtf8;
};

// The book's title line of an export: "<caption> for <headword>".
std::string TopicExportTitle(const std::string& caption, const std::string& headword);

// Applies a prefix to a headword list with the program's TOC cache; when the cache fails the
// error is logged and the list is filtered without it.
void SetHeadwordFilter(IMainTopics& topics, std::string_view text);

// The navigator's list: a book's headwords filtered by the typed prefix ("" shows all).
class TTopicHeadwordList : public IListManager, public IListIndexMap {
  public:
    explicit TTopicHeadwordList(std::shared_ptr<IMainTopics> topics);
    void SetFilter(const std::string& filter) override;
    int32_t GetCount() override { return FTopics->GetCount(); }
    std::string GetItem(int32_t index) override { return FTopics->GetCaption(index, false); }
    void SetNameStyle(uint8_t) override {}
    int32_t MapIndex(int32_t index) override { return FTopics->GetFullListRow(index); }

  private:
    std::shared_ptr<IMainTopics> FTopics;
};

}  // namespace orinthe
