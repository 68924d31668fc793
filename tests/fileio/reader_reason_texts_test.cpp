// The reason table words the PSD, APNG and packed document readers' reasons by their ids: its English is the
// reader's own text.

#include <gtest/gtest.h>

#include "fileio/apng_reader.h"
#include "fileio/packed_document.h"
#include "fileio/psd_reader.h"
#include "i18n/language_manager.h"
#include "i18n/reason_texts.h"

// Checks in two passes that a reason's wording agrees wherever it is held. The first pass feeds
// XML faults to the packed reader's KvpXmlReason and to the shared XmlFaultText and compares the
// results. The second switches the application to English and looks up each listed id through
// trReasonText, comparing it with the constant the reader exposes. Both passes use non-fatal
// expectations, so one run reports every mismatch instead of stopping at the first.
TEST(ReaderReasonTexts, TheTablesEnglishIsTheReadersText)
{
    // Each row pairs a table id with the reader constant that must read the same. The array takes
    // its size from its rows and the loop below walks all of them, so a new reason needs only a
    // new row here, in any position. A reason with no row is not compared by that loop.
    const struct {
        int id;
        const char* text;
    } reasons[] = {
        {kReasonPsdNotValid, kPsdNotValidText},       {kReasonPsdNotPsd, kPsdNotPsdText},
        {kReasonPsdLargeDocument, kPsdLargeDocumentText}, {kReasonPsdDepth, kPsdDepthText},
        {kReasonPsdLab, kPsdLabText},                 {kReasonPsdDuotone, kPsdDuotoneText},
        {kReasonPsdMultichannel, kPsdMultichannelText}, {kReasonPsdMode, kPsdModeText},
        {kReasonPsdZip, kPsdZipText},                 {kReasonPsdDamaged, kPsdDamagedText},
        {kReasonPsdCut, kPsdCutText},                 {kReasonPsdTooManyLayers, kPsdTooManyLayersText},
        {kReasonPsdMemory, kPsdMemoryText},           {kReasonPsdUnreadable, kPsdUnreadableText},
        {kReasonPsdKept, kPsdKeptText},               {kReasonPsdExtraBytes, kPsdExtraBytesText},
        {kReasonPsdExtraByte, kPsdExtraByteText},     {kReasonPsdLeftOut, kPsdLeftOutText},
        {kReasonPsdMayDiffer, kPsdMayDifferText},     {kReasonPsdAdjustments, kPsdAdjustmentsText},
        {kReasonPsdEffects, kPsdEffectsText},         {kReasonPsdBlendModes, kPsdBlendModesText},
        {kReasonPsdVectorMasks, kPsdVectorMasksText}, {kReasonPsdMaskDensity, kPsdMaskDensityText},
        {kReasonPsdMaskFeather, kPsdMaskFeatherText}, {kReasonPsdFillOpacity, kPsdFillOpacityText},
        {kReasonPsdKnockout, kPsdKnockoutText},       {kReasonPsdBlendingRanges, kPsdBlendingRangesText},
        {kReasonApngInterlaced, kApngInterlacedText}, {kReasonApngDamaged, kApngDamagedText},
        {kReasonApngSequence, kApngSequenceText},     {kReasonApngLateControl, kApngLateControlText},
        {kReasonApngRepeatedControl, kApngRepeatedControlText}, {kReasonApngExtraFrames, kApngExtraFramesText},
        {kReasonApngDataMemory, kApngDataMemoryText}, {kReasonApngSize, kApngSizeText},
        {kReasonApngPixelFormat, kApngPixelFormatText}, {kReasonApngImageMemory, kApngImageMemoryText},
        {kReasonApngFrameOutside, kApngFrameOutsideText}, {kReasonApngFrameMemory, kApngFrameMemoryText},
        {kReasonApngNoHeader, kApngNoHeaderText},     {kReasonApngNotPng, kApngNotPngText},
        {kReasonApngBudget, kApngBudgetText},         {kReasonApngNoFrame, kApngNoFrameText},
        {kReasonKvpNotOpened, kKvpNotOpenedText},     {kReasonKvpShort, kKvpShortText},
        {kReasonKvpNotPacked, kKvpNotPackedText},     {kReasonKvpReserved, kKvpReservedText},
        {kReasonKvpXmlPastEnd, kKvpXmlPastEndText},   {kReasonKvpXmlTooLarge, kKvpXmlTooLargeText},
        {kReasonKvpNoTempFolder, kKvpNoTempFolderText}, {kReasonKvpUnreadable, kKvpUnreadableText},
        {kReasonKvpTempXml, kKvpTempXmlText},         {kReasonKvpXmlUnreadable, kKvpXmlUnreadableText},
        {kReasonKvpXmlMemory, kKvpXmlMemoryText},     {kReasonKvpSize, kKvpSizeText},
        {kReasonKvpXmlEmpty, kKvpXmlEmptyText},       {kReasonKvpXmlNested, kKvpXmlNestedText},
        {kReasonKvpXmlLine, kKvpXmlLineText},         {kReasonKvpImageDamaged, kKvpImageDamagedText},
        {kReasonKvpMaskDamaged, kKvpMaskDamagedText},
    };
    // The packed reader's XML reasons read as the shared XML texts of the same fault.
    for (TXmlFault::EKind kind : {TXmlFault::kEmpty, TXmlFault::kNested, TXmlFault::kLine, TXmlFault::kUnreadable,
                                  TXmlFault::kTooLarge}) {
        // One fault object goes to both functions, so the 7 is the same on either side and a
        // mismatch can only come from the wording or from how each side builds its text.
        const TXmlFault fault{kind, 7};
        // The shared text takes the name of the thing being read as an argument, so "XML part" has
        // to match the packed reader's own wording exactly. The streamed kind tells which pass of
        // the loop failed.
        EXPECT_EQ(KvpXmlReason(fault).english, XmlFaultText(fault, "XML part")) << kind;
    }
    // trReasonText receives only an id, so the language has to be chosen beforehand; under another
    // language the lookups could return translations, which would not equal the readers' English.
    LanguageManager::setLanguage(LanguageManager::kEnglish);
    // The comparison is exact, including case, spaces and punctuation. fromLatin1 turns each byte
    // into one character, so a reader text holding a multi-byte UTF-8 character would be widened
    // into several characters here. The id is printed on failure to identify the row.
    for (const auto& r : reasons)
        EXPECT_EQ(trReasonText(r.id), QString::fromLatin1(r.text)) << r.id;
}
