#include "shell/Content/Core/ContentServices.h"

namespace orinthe {
namespace {

TContentServiceProvider gProvider;

}  // namespace

void SetContentServiceProvider(TContentServiceProvider Provider) {
    gProvider = std::move(Provider);
}

void GetContentServices(uint8_t Kind, TContentServiceList& List) {
    if (gProvider) gProvider(Kind, List);
}

void CollectContentServices(const std::vector<IContentServiceSource*>& Sources, uint8_t Kind,
                            TContentServiceList& List) {
    for (IContentServiceSource* source : Sources) {
        if (!source || !source->GetServiceKinds().Has(Kind)) continue;
        if (std::shared_ptr<IContentService> service = source->GetService(Kind))
            List.push_back(std::move(service));
    }
}

}  // namespace orinthe
