#include "reading/Exports/Core/ExportsIntf.h"

#include <utility>

#include "foundation/Containers/GlobalTypes.h"

namespace orinthe {

namespace {

TExportContainerFactory& Factory() {
    static TExportContainerFactory factory;
    return factory;
}

}  // namespace

void RegisterExportContainerFactory(TExportContainerFactory Factory_) {
    Factory() = std::move(Factory_);
}

IExportContainerPtr CreateExportContainer() {
    IExportContainerPtr container = Factory() ? Factory()() : nullptr;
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
