/*
 * Translates between the numbers of brush settings and their words in brush XML. A word's position
 * in its array is its value, so inserting or reordering words changes the meaning of saved files;
 * new ones belong at the end. Kinds and texture operations have functions with built-in fallbacks,
 * while the remaining settings share one table type that reports a failed lookup and leaves the
 * default to the caller.
 */
#include "fileio/brush_keywords.h"

namespace {

// Empty entries hold the places of kinds without a word, so that "pattern" stays at 17 although 16
// has none.
const char* const kKindWords[] = {"pen",    "air",      "wc",      "erase",     "",           "edge",    "edge2",
                                  "blur",   "finger",   "mix",     "program",   "bitmap",     "bitmapwc", "scatter",
                                  "scatterwc", "scattermix", "",   "pattern",   "roller",     "unified", ""};
constexpr int kKindCount = int(sizeof(kKindWords) / sizeof(kKindWords[0]));

const char* const kTextureOps[] = {"mul", "sub", "mul2"};

const char* const kDest[] = {"mono", "color", "layer"};
const char* const kOrder[] = {"above", "below"};
const char* const kMerge[] = {"normal", "clipping", "mask", "stencil"};
const char* const kDraw[] = {"normal", "roller"};
const char* const kColorSource[] = {"fore", "bg", "spec", "mat"};
// The null keeps "trans" at 4.
const char* const kDrawColor[] = {"fore", "bg", "spec", nullptr, "trans"};
const char* const kMix[] = {"none", "wc", "smudge"};
const char* const kAA[] = {"global", "on", "off"};
const char* const kTipIndex[] = {"repeat", "pad", "reflect", "random", nullptr, "input"};
const char* const kTipOrder[] = {"ascend", "descend"};
const char* const kTipType[] = {"circle", "bmp", "path"};
const char* const kPathRule[] = {"evenOdd", "nonZero"};

template <int N>
constexpr TKeywordTable Table(const char* const (&words)[N])
{
    // N is deduced from the array, so a table's count follows when words are added.
    return TKeywordTable{words, N};
}

}  // namespace

const TKeywordTable kDestKeywords = Table(kDest);
const TKeywordTable kOrderKeywords = Table(kOrder);
const TKeywordTable kMergeKeywords = Table(kMerge);
const TKeywordTable kDrawKeywords = Table(kDraw);
const TKeywordTable kColorSourceKeywords = Table(kColorSource);
const TKeywordTable kDrawColorKeywords = Table(kDrawColor);
const TKeywordTable kMixKeywords = Table(kMix);
const TKeywordTable kAAKeywords = Table(kAA);
const TKeywordTable kTipIndexKeywords = Table(kTipIndex);
const TKeywordTable kTipOrderKeywords = Table(kTipOrder);
const TKeywordTable kTipTypeKeywords = Table(kTipType);
const TKeywordTable kPathRuleKeywords = Table(kPathRule);

const char* TKeywordTable::Word(int value) const
{
    return (value >= 0 && value < count) ? words[value] : nullptr;
}

bool TKeywordTable::Find(const std::string& text, int* value) const
{
    for (int i = 0; i < count; ++i) {
        // Gaps are skipped first, because comparing a string with a null pointer is undefined.
        if (words[i] && text == words[i]) {
            *value = i;
            return true;
        }
    }
    return false;
}

std::string BrushKindName(int kind)
{
    // The range is tested before the array is indexed.
    if (kind < 0 || kind >= kKindCount || kKindWords[kind][0] == '\0')
        return "pen";
    return kKindWords[kind];
}

int BrushKindFromName(const std::string& text)
{
    // Without this the empty text would match the first empty entry and give kind 4.
    if (text.empty())
        return 0;
    for (int i = 0; i < kKindCount; ++i)
        if (text == kKindWords[i])
            return i;
    return 0;
}

std::string TextureOpToKeyword(int op) { return (op >= 0 && op < 3) ? kTextureOps[op] : ""; }

int TextureOpFromKeyword(const std::string& text)
{
    for (int i = 0; i < 3; ++i)
        if (text == kTextureOps[i])
            return i;
    return 1;
}
