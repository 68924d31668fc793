/*
 * Supplies the printer through a replaceable function that starts out as the lookup of an
 * installed printer.
 */
#include "ui/dialogs/export/printer_provider.h"

#include <QPrinter>
#include <QPrinterInfo>

std::unique_ptr<QPrinter> SystemPrinter()
{
    QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (info.isNull()) {
        for (const QPrinterInfo& candidate : QPrinterInfo::availablePrinters()) {
            if (!candidate.isNull()) {
                info = candidate;
                break;
            }
        }
    }
    if (info.isNull())
        return nullptr;
    return std::make_unique<QPrinter>(info, QPrinter::HighResolution);
}

TPrinterMaker& PrinterProvider()
{
    // Callers get a reference to this one static object, so assigning through it changes the maker
    // for every later call.
    static TPrinterMaker maker = SystemPrinter;
    return maker;
}
