/*
 * Checks how the services for a content kind end up in one list. A request goes either to a
 * registered provider or across a row of sources, and each source first states its kinds and is
 * asked for a service only when they match. The fakes carry names, so a whole result, order
 * included, is compared at once.
 */
#include "shell/Content/Core/ContentServices.h"

#include <gtest/gtest.h>

#include "foundation/Containers/Registrations.h"

namespace orinthe {
namespace {

class TNamedService : public IContentService {
  public:
    explicit TNamedService(std::string name) : FName(std::move(name)) {}
    std::string DisplayName() override { return FName; }

  private:
    std::string FName;
};

class TSource : public IContentServiceSource {
  public:
    TSource(TContentServiceKinds kinds, std::shared_ptr<IContentService> service)
        : FKinds(kinds), FService(std::move(service)) {}
    TContentServiceKinds GetServiceKinds() override { return FKinds; }
    std::shared_ptr<IContentService> GetService(uint8_t kind) override {
        ++Asked;
        return FKinds.Has(kind) ? FService : nullptr;
    }
    // Counts the requests, which tells a source skipped for its kinds from one that was asked and
    // answered null.
    int Asked = 0;

  private:
    TContentServiceKinds FKinds;
    std::shared_ptr<IContentService> FService;
};

std::vector<std::string> Names(const TContentServiceList& list) {
    std::vector<std::string> names;
    for (const auto& service : list) names.push_back(service->DisplayName());
    return names;
}

// The call only adds to the caller's list, so existing entries survive when nobody answers.
TEST(ContentServicesTest, WithoutAProviderTheListStaysAsItIs) {
    TContentServiceList list{std::make_shared<TNamedService>("kept")};
    GetContentServices(kVerseListService, list);
    EXPECT_EQ(Names(list), std::vector<std::string>{"kept"});
}

TEST(ContentServicesTest, TheLastProviderAnswers) {
    TRegistered<TContentServiceProvider> first;
    first.Emplace([](uint8_t, TContentServiceList& list) {
        list.push_back(std::make_shared<TNamedService>("first"));
    });
    // Both registrations are alive here, yet only the later one runs; the answers are not merged.
    TRegistered<TContentServiceProvider> last;
    last.Emplace([](uint8_t kind, TContentServiceList& list) {
        list.push_back(std::make_shared<TNamedService>("kind " + std::to_string(kind)));
    });
    TContentServiceList list;
    GetContentServices(3, list);
    EXPECT_EQ(Names(list), std::vector<std::string>{"kind 3"});
}

TEST(ContentServicesTest, CollectsInSourceOrderSkippingEmptyAnswers) {
    TSource a({0}, std::make_shared<TNamedService>("A"));
    TSource none({1}, nullptr);
    TSource b({0, 7}, std::make_shared<TNamedService>("B"));
    TSource empty({0}, nullptr);
    TContentServiceList list;
    // Two sources are skipped unasked, the null pointer and the one declaring only kind 1. The
    // last source is asked, but its null answer adds no entry.
    CollectContentServices({&a, &none, nullptr, &b, &empty}, kVerseListService, list);
    EXPECT_EQ(Names(list), (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(none.Asked, 0);
}

// A kind set holds 0 to 7. Larger numbers are dropped when it is built and must not wrap, so 8
// does not match 0 even in a source with all eight kinds.
TEST(ContentServicesTest, KindsAboveSevenNeverMatch) {
    TContentServiceKinds kinds{0, 7, 8, 200};
    EXPECT_TRUE(kinds.Has(7));
    EXPECT_FALSE(kinds.Has(8));
    EXPECT_FALSE(kinds.Has(200));
    TSource all({0, 1, 2, 3, 4, 5, 6, 7}, std::make_shared<TNamedService>("all"));
    TContentServiceList list;
    CollectContentServices({&all}, 8, list);
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(all.Asked, 0);
}

}  // namespace
}  // namespace orinthe
