#pragma once
// The reasons and notices of files refused, read or not written (core/util/reason.h), in the interface
// language; a language without the text of an id, or a reason without an id, gives its English text.

#include <QString>

#include "core/util/reason.h"

// The text of a reason id in the interface language, its %1, %2... unfilled; empty for an unknown id.
QString trReasonText(int id);
// The reason in the interface language, its arguments filled in. Also a TReasonWords.
QString trReason(const TReason& reason);
