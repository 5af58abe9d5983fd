/*
 * Checks how an update of library books is sent on its way. UpdateLibraryBooks asks for a method
 * through a callback, may show a message, and hands the books to the disc or the internet route,
 * which are callbacks too. Each case runs it with a prompter that records messages, then compares
 * the messages, the route taken and the number of books handed over.
 */
#include "maintenance/Library/Core/BookUpdates.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/UserPrompts.h"

namespace orinthe {
namespace {

// Books 9:1 up to 9:count; a count of 0 gives an empty list.
std::vector<TLibraryBookPtr> Volumes(int32_t count) {
    std::vector<TLibraryBookPtr> books;
    for (int32_t i = 1; i <= count; ++i) {
        auto book = std::make_shared<TLibraryBook>();
        book->PubNum = 9;
        book->BookNum = i;
        books.push_back(book);
    }
    return books;
}

// The note appears only for a named set of more than one volume, and not after a cancel. One book,
// with or without a set name, goes straight to its route.
TEST(BookUpdates, TheMethodChoosesTheRouteAndASetsVolumesGetTheNote) {
    const std::string note = SetVolumesMessage("Matthew Henry's Commentary", 3);
    EXPECT_EQ(note,
              "Matthew Henry's Commentary consists of 3 individual volumes. In the following "
              "Download Manager, you can remove any of the volumes you do not wish to download.");
    enum class TRoute { none, disc, internet };
    struct TCase {
        TBookUpdateMethod method;
        int32_t books;
        const char* setName;
        bool discRoute, internetRoute;
        std::vector<std::string> messages;
        TRoute taken;
    } cases[] = {
        {TBookUpdateMethod::umCancel,
         3,
         "Matthew Henry's Commentary",
         true,
         true,
         {},
         TRoute::none},
        {TBookUpdateMethod::umFromInternet,
         3,
         "Matthew Henry's Commentary",
         true,
         true,
         {note},
         TRoute::internet},
        {TBookUpdateMethod::umFromCD,
         3,
         "Matthew Henry's Commentary",
         true,
         true,
         {note},
         TRoute::disc},
        {TBookUpdateMethod::umFromInternet, 1, "", true, true, {}, TRoute::internet},
        {TBookUpdateMethod::umFromInternet, 1, "One Volume Set", true, true, {}, TRoute::internet},
        {TBookUpdateMethod::umFromCD, 1, "", false, true, {kNoDiscInstallerText}, TRoute::none},
        {TBookUpdateMethod::umFromInternet, 1, "", true, false, {kNoDownloadsText}, TRoute::none},
        // A set without volumes in the library: the route has nothing to do.
        {TBookUpdateMethod::umFromInternet, 0, "Empty", true, true, {}, TRoute::internet},
    };
    for (const auto& c : cases) {
        TRecordingPrompter prompter;
        // Declared after the prompter it points to, so it is taken away first at the end of each
        // case.
        TScopedUserPrompter scoped(prompter);
        TRoute taken = TRoute::none;
        size_t handed = 0;
        TBookUpdateRoutes routes;
        routes.AskMethod = [&c] { return c.method; };
        // A route left unset stands for one that is not available: choosing it must give its
        // message and hand nothing over.
        if (c.discRoute)
            routes.FromDisc = [&](const std::vector<TLibraryBookPtr>& list) {
                taken = TRoute::disc;
                handed = list.size();
            };
        if (c.internetRoute)
            routes.FromInternet = [&](const std::vector<TLibraryBookPtr>& list) {
                taken = TRoute::internet;
                handed = list.size();
            };
        UpdateLibraryBooks(Volumes(c.books), c.setName, routes);
        std::vector<std::string> messages;
        for (const auto& prompt : prompter.Prompts) messages.push_back(prompt.Text);
        // Compares whole lists, so an extra message fails as well as a missing one.
        EXPECT_EQ(messages, c.messages) << static_cast<int>(c.method) << " " << c.books;
        EXPECT_EQ(taken, c.taken) << static_cast<int>(c.method) << " " << c.books;
        // The count means something only when a route ran. With no books the route is still
        // called, with an empty list.
        if (taken != TRoute::none) {
            EXPECT_EQ(handed, static_cast<size_t>(c.books));
        }
    }
}

}  // namespace
}  // namespace orinthe
