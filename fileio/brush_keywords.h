#pragma once
// The keywords of the brush XML. Readers compare the whole text, case-sensitively.

#include <string>

// "pen" for the kinds without a keyword (4, 16, 20) and for values outside 0..20.
std::string BrushKindName(int kind);
// 0 for an unknown or empty keyword.
int BrushKindFromName(const std::string& text);
// 0 "mul", 1 "sub", 2 "mul2"; other values give the empty text.
std::string TextureOpToKeyword(int op);
// 1 for any other text.
int TextureOpFromKeyword(const std::string& text);

// One keyword table: the word of each value, null where a value has none.
struct TKeywordTable {
    const char* const* words;
    int count;

    // The value's word, or null.
    const char* Word(int value) const;
    // Sets *value and returns true when the text is one of the words.
    bool Find(const std::string& text, int* value) const;
};

extern const TKeywordTable kDestKeywords;         // mono color layer
extern const TKeywordTable kOrderKeywords;        // above below
extern const TKeywordTable kMergeKeywords;        // normal clipping mask stencil
extern const TKeywordTable kDrawKeywords;         // normal roller
extern const TKeywordTable kColorSourceKeywords;  // fore bg spec mat
extern const TKeywordTable kDrawColorKeywords;    // fore bg spec - trans (the classic attribute)
extern const TKeywordTable kMixKeywords;          // none wc smudge
extern const TKeywordTable kAAKeywords;           // global on off
extern const TKeywordTable kTipIndexKeywords;     // repeat pad reflect random - input
extern const TKeywordTable kTipOrderKeywords;     // ascend descend
extern const TKeywordTable kTipTypeKeywords;      // circle bmp path
extern const TKeywordTable kPathRuleKeywords;     // evenOdd nonZero
