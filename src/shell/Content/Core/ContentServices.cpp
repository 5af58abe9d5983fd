/*
 * Hands a request for services to the registered provider and holds the walk that gathers them
 * from a list of sources.
 */
#include "shell/Content/Core/ContentServices.h"

#include "foundation/Containers/Registrations.h"

namespace orinthe {

void GetContentServices(uint8_t Kind, TContentServiceList& List) {
    const TContentServiceProvider* provider = TRegistered<TContentServiceProvider>::Current();
    // Both the pointer and its function are tested, since calling an empty std::function throws
    // std::bad_function_call.
    if (provider && *provider) (*provider)(Kind, List);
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
