#pragma once
// The filter table's texts: the filter dialogs' labels, and the names of the traditional patterns, ids
// 1000 + pattern kind (0..18). An id the table lacks gives an empty text in every language.

#include <QString>

enum : int {
    kFilterPatternFirst = 1000,
    kFilterPatternLast = 1018,
};

// The text of the id in the interface language, English as the fallback.
QString trFilter(int id);
