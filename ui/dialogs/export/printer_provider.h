#pragma once
// Where File > Print gets its printer: a replaceable maker (tests install one that prints to a PDF file).

#include <functional>
#include <memory>

class QPrinter;

// A printer in high-resolution mode; null when none is available.
using TPrinterMaker = std::function<std::unique_ptr<QPrinter>()>;

// The maker the print command uses (user-interface thread); SystemPrinter by default.
TPrinterMaker& PrinterProvider();
// The system's default printer; else the first non-null printer of the list; else null.
std::unique_ptr<QPrinter> SystemPrinter();
