#include "reading/Exports/Core/ExportsIntf.h"

#include "foundation/Containers/GlobalTypes.h"
#include "foundation/Containers/Registrations.h"

namespace orinthe {

IExportContainerPtr CreateExportContainer() {
    const TExportContainerFactory* factory = TRegistered<TExportContainerFactory>::Current();
    IExportContainerPtr container = factory && *factory ? (*factory)() : nullptr;
    if (!container) throw EInternalException("ExportsIntf: no export container factory");
    return container;
}

void CopyExportToClipboard(IDataExporter& Exporter) {
    IExportContainerPtr container = CreateExportContainer();
    container->Build(Exporter);
    if (auto* clipboard = dynamic_cast<IExportClipboard*>(container.get()))
        clipboard->CopyToClipboard();
}

void PrintExport(IDataExporter& Exporter, bool Preview) {
    IExportContainerPtr container = CreateExportContainer();
    container->Build(Exporter);
    if (auto* printer = dynamic_cast<IExportPrinter*>(container.get())) {
        printer->SetPreview(Preview);
        printer->Print();
    }
}

}  // namespace orinthe
