#pragma once
// The sample scripts of the script editor's sample menu and the default script, as text (lines joined
// with "\n", each line ending with one).

#include <QString>

constexpr int kBsSampleCount = 7;

// Sample 1..7 of the menu; 0 is the default script. Empty outside 0..7.
QString BsSampleText(int index);
// The menu text of sample 1..7 (the common texts 2010..2013 and 2025..2027); empty outside.
QString BsSampleMenuText(int index);
