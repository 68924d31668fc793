#pragma once
// The colour-balance dialog's texts, ids 200..207. English only for now; any other id gives an empty text.

#include <QString>

QString trColorBalance(int id);
