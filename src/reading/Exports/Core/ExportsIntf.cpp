/*
 * Runs an export from factory to output. Both entry points make a new container, build it over the
 * source and only then ask by dynamic_cast whether it can copy or print; a container without that
 * ability is built and nothing more happens.
 */
#include "reading/Exports/Core/ExportsIntf.h"

#include "foundation/Containers/GlobalTypes.h"

namespace orinthe {

IExportContainerPtr CreateExportContainer(const TExportContainerFactory& Factory) {
    IExportContainerPtr container = Factory ? Factory() : nullptr;
    if (!container) throw EInternalException("ExportsIntf: no export container factory");
    return container;
}

void CopyExportToClipboard(const TExportContainerFactory& Factory, IDataExporter& Exporter) {
    IExportContainerPtr container = CreateExportContainer(Factory);
    container->Build(Exporter);
    if (auto* clipboard = dynamic_cast<IExportClipboard*>(container.get()))
        clipboard->CopyToClipboard();
}

void PrintExport(const TExportContainerFactory& Factory, IDataExporter& Exporter, bool Preview) {
    IExportContainerPtr container = CreateExportContainer(Factory);
    container->Build(Exporter);
    if (auto* printer = dynamic_cast<IExportPrinter*>(container.get())) {
        // Set first, because Print takes no argument and reads the mode from the container.
        printer->SetPreview(Preview);
        printer->Print();
    }
}

}  // namespace orinthe
