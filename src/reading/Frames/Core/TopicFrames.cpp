/*
 * Works out where a topics book opens, writes its topic tree as an outline for export, and applies
 * the filter of its headword list. For export, WriteTag answers the formatter's tags; the outline
 * comes from WriteTopicOutline, which cleans each caption with TopicCaptionText and then escapes
 * it. Filtering goes through SetHeadwordFilter, which tries the order cache first and does without
 * it when the cache fails.
 */
#include "reading/Frames/Core/TopicFrames.h"

#include <exception>
#include <vector>

#include "engine/Readers/UnicodeCaches.h"
#include "foundation/Containers/GlobalTypes.h"
#include "foundation/GlobalUtils.h"
#include "foundation/Links/LinkUtils.h"
#include "foundation/Logs/AppLogs.h"
#include "foundation/Text/ParseUtils.h"
#include "foundation/Text/Unicode.h"
#include "reading/Frames/Core/BookFrameCore.h"

namespace orinthe {

int32_t TopicStartPosition(IBookReader& reader, const TParamLines& params) {
    int32_t position = ParamInteger(GetParamValue(params, kSecParam)).value_or(-1);
    if (position < -1) position = -1;
    if (position == -1 && HasParam(params, kBlockParam)) {
        // A block value that cannot be read counts as block 1, the first one accepted below.
        const int32_t block = HexBlock(GetParamValue(params, kBlockParam)).value_or(1);
        // A block outside the text sections has no start: the book opens at its top.
        if (block >= 1 && block < reader.GetSectionCount())
            position = reader.GetSectionStart(block);
    }
    if (HasParam(params, kTocPathParam)) {
        // A contents path overrides both the section and the block, even when it is not found; the
        // book then opens at position 1.
        position = -1;
        if (auto toc = reader.GetTOCReader()) {
            const TBookID volume{ParamInteger(GetParamValue(params, kPubParam)).value_or(-1),
                                 ParamInteger(GetParamValue(params, kBookParam)).value_or(-1)};
            const int32_t entry = toc->FindByPath(GetParamValue(params, kTocPathParam), volume);
            if (entry >= 0) position = toc->GetEntryPosition(entry);
        }
    }
    return position == -1 ? 1 : position;
}

std::string TopicCaptionText(std::string_view raw, bool utf8) {
    const std::string text = utf8 ? std::string(raw) : Windows1252ToUtf8(raw);
    std::string out;
    out.reserve(text.size());
    bool blank = false;
    for (size_t i = 0; i < text.size();) {
        const char c = text[i];
        if (IsBlankChar(c)) {
            // A blank is only noted here and written before the next character. Leading and
            // trailing blanks therefore vanish and a run becomes one space: "  Faith   works "
            // gives "Faith works".
            blank = !out.empty();
            ++i;
            continue;
        }
        if (blank) out += ' ';
        blank = false;
        if (c == '&') {
            size_t pos = i;
            const char32_t decoded = DecodeHTMLEntity(text, pos);
            // The decoder must have moved past the "&" itself; otherwise the "&" is kept as
            // ordinary text.
            if (decoded != 0 && pos > i + 1) {
                AppendUtf8(out, decoded == U'\u00A0' ? U' ' : decoded);
                i = pos;
                continue;
            }
        }
        out += c;
        ++i;
    }
    return out;
}

void WriteTopicOutline(const TTopicNode& root, bool utf8, IDataFormatter& formatter) {
    struct TStep {
        const TTopicNode* Node;
        int32_t Level;
    };
    // The walk uses its own stack instead of recursion, so a deep tree does not use up the call
    // stack. Children are pushed last to first, so that they come off in their own order.
    std::vector<TStep> todo;
    for (int32_t i = root.GetChildCount() - 1; i >= 0; --i) todo.push_back({root.GetChild(i), 0});
    int32_t previous = -1;
    int32_t open = 0;
    while (!todo.empty()) {
        const TStep step = todo.back();
        todo.pop_back();
        const TTopicNode& node = *step.Node;
        // Coming back up closes one list per level left: after a node at level 3, one at level 1
        // closes two.
        for (int32_t l = step.Level; l < previous && open > 0; ++l, --open) formatter.EndList();
        const std::string caption = EscapeHTML(TopicCaptionText(node.Caption, utf8));
        if (node.GetChildCount() > 0) {
            // A break is needed only after a sibling on the same level; a first child follows
            // BeginList, and a node after a deeper one follows EndList.
            if (step.Level == previous) formatter.LineBreak();
            formatter.WriteText(caption);
            formatter.BeginList();
            ++open;
        } else if (!node.Link.empty()) {
            formatter.WriteListItem(caption);
        } else {
            if (step.Level == previous) formatter.LineBreak();
            formatter.WriteText(caption);
        }
        previous = step.Level;
        for (int32_t i = node.GetChildCount() - 1; i >= 0; --i)
            todo.push_back({node.GetChild(i), step.Level + 1});
    }
    // The last node may lie deep in the tree, so the lists still open are closed here to keep
    // every BeginList paired.
    for (; open > 0; --open) formatter.EndList();
}

TTopicsExport::TTopicsExport(std::string title, const TTopicNode& root, bool utf8)
    : FTitle(std::move(title)), FRoot(root), FUtf8(utf8) {}

// Tag names match in either case; a tag other than these two writes nothing.
void TTopicsExport::WriteTag(const std::string& tag, IDataFormatter& formatter) {
    // The title has a line of its own in the text copy too.
    if (SameTextNoCase(tag, "name"))
        formatter.WriteLine(EscapeHTML(FTitle));
    else if (SameTextNoCase(tag, "data"))
        WriteTopicOutline(FRoot, FUtf8, formatter);
}

std::string TopicExportTitle(const std::string& caption, const std::string& headword) {
    return caption + " for " + headword;
}

void SetHeadwordFilter(IMainTopics& topics, std::string_view text) {
    std::shared_ptr<ITOCCache> cache;
    try {
        cache = GetTOCCache();
    } catch (const std::exception& e) {
        // A cache that cannot be opened is logged and left null, which leads to the plain call at
        // the end.
        AddAppLog(std::string("The headword order cache could not be opened: ") + e.what());
    }
    if (cache) {
        try {
            topics.SetFilter(text, cache.get());
            return;
        } catch (const std::exception& e) {
            AddAppLog(std::string("The headword order cache could not be used: ") + e.what());
            // The failed call may count the text as applied: another filter first, so that
            // the text is applied again.
            topics.SetFilter(text.empty() ? "*" : "", nullptr);
        }
    }
    // Without the cache the order is worked out again; an error here is the book's own.
    topics.SetFilter(text, nullptr);
}

TTopicHeadwordList::TTopicHeadwordList(std::shared_ptr<IMainTopics> topics)
    : FTopics(std::move(topics)) {
    // Tests the member, as the parameter has been moved from. SetFilter dereferences it without a
    // check and relies on this.
    if (!FTopics) throw EInternalException("A headword list needs its book's list (TopicFrames)");
}

void TTopicHeadwordList::SetFilter(const std::string& filter) {
    // An empty filter is passed on as "*"; the view points into filter, which outlives the call.
    SetHeadwordFilter(*FTopics, filter.empty() ? std::string_view("*") : filter);
}

}  // namespace orinthe
