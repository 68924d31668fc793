#include <gtest/gtest.h>

#include <QStringList>

#include <cerrno>

#include "core/image/picture_file.h"
#include "core/util/file_error.h"
#include "i18n/language_manager.h"
#include "i18n/reason_texts.h"
#include "text_checks.h"

namespace {

using LM = LanguageManager;

// The joints read as in English where the language writes them so; the Chinese and Japanese list mark takes no
// blank after it, nor does their full stop.
const bool kReasonTextsChecked = RegisterTextTableCheck({
    "trReasonText", trReasonText, 516, TTextCheckKind::kPlain,
    {{LM::kEnglish, "1-4,100-122,200-207,300-328,400-415,500-516"},
     {LM::kJapanese, "1-4,100-122,200-207,300-328,400-415,500-516"},
     {LM::kChineseSimplified, "1-4,100-122,200-207,300-328,400-415,500-516"},
     {LM::kChineseTraditional, "1-4,100-122,200-207,300-328,400-415,500-516"},
     {LM::kKorean, "100-122,200-206,300-328,400-415,500-516"},
     {LM::kPortuguese, "100-122,200-206,300-328,400-415,500-516"},
     {LM::kSpanish, "100-122,200-206,300-328,400-415,500-516"},
     {LM::kGerman, "100-122,200-206,300-328,400-415,500-516"},
     {LM::kFrench, "1,100-122,200-206,300-328,400-415,500-516"},
     {LM::kRussian, "100-122,200-206,300-328,400-415,500-516"}},
    {{LM::kJapanese, kReasonList}, {LM::kChineseSimplified, kReasonList}, {LM::kChineseTraditional, kReasonList}},
});

class ReasonTextsLanguage : public ::testing::Test {
protected:
    void TearDown() override
    {
        LM::setLanguage(LM::kEnglish);
        LM::setTranslationEnabled(true);
    }
};

}  // namespace

// A reason is worded by its id in the language and filled with its own arguments; without a text for its id
// it keeps the English the reader made.
TEST_F(ReasonTextsLanguage, WordsTheIdAndFillsItsArguments)
{
    LM::setTranslationEnabled(true);
    struct Case {
        int language;
        TReason reason;
        const char* text;
    };
    const Case cases[] = {
        {LM::kEnglish, MakeReason(kReasonPictureTooWide, kPictureTooWideText, {"40000", "10", "32,760"}),
         "The picture is too large: 40000 x 10 pixels, wider or taller than 32,760 pixels"},
        {LM::kJapanese, MakeReason(kReasonPictureTooWide, kPictureTooWideText, {"40000", "10", "32,760"}),
         "画像が大きすぎます：40000 x 10 ピクセル、幅か高さが 32,760 ピクセルを超えています"},
        // The places of the arguments follow the language; an argument's own "%1" stays.
        {LM::kKorean, MakeReason(kReasonPictureOtherKind, kPictureOtherKindText, {"PSD", "PNG"}),
         "이 파일은 PNG 파일이 아니라 PSD 파일입니다"},
        {LM::kJapanese, MakeReason(kReasonPictureDecoder, kPictureDecoderText, {"bad %1 %2"}),
         "画像を読み込めません：bad %1 %2"},
        {LM::kGerman, FileErrorReason(ENOSPC), "Auf dem Datenträger ist kein Platz mehr frei."},
        {LM::kChineseTraditional, FileErrorReason(ENOENT), "資料夾不存在。"},
        // A language without the table's texts, an id the table lacks, no id at all.
        {LM::kPolish, FileErrorReason(ENOENT), "The folder does not exist."},
        {LM::kJapanese, MakeReason(99, "Something %1", {"else"}), "Something else"},
        {LM::kJapanese, TReason{0, {}, "plain"}, "plain"},
    };
    for (const Case& c : cases) {
        LM::setLanguage(c.language);
        EXPECT_EQ(trReason(c.reason), QString::fromUtf8(c.text)) << c.language << " " << c.reason.id;
    }
    // Translation off: the English, whatever the language.
    LM::setLanguage(LM::kJapanese);
    LM::setTranslationEnabled(false);
    EXPECT_EQ(trReason(FileErrorReason(ENOENT)), QStringLiteral("The folder does not exist."));
}

// Every reason is in each language of the table: none reads as its English or as another reason, and each keeps
// the places of its arguments.
TEST_F(ReasonTextsLanguage, EveryReasonInEveryLanguageOfTheTable)
{
    const int languages[] = {LM::kJapanese, LM::kChineseSimplified, LM::kChineseTraditional, LM::kKorean,
                             LM::kPortuguese, LM::kSpanish,           LM::kGerman,           LM::kFrench,
                             LM::kRussian};
    // The groups: a reader's reasons differ from each other (two readers may share one).
    const char* const groups[] = {"100-122", "200-206", "300-328", "400-415", "500-516"};
    for (int language : languages) {
        for (const char* group : groups) {
            QStringList texts;
            for (int id : ParseTextIds(group)) {
                LM::setLanguage(LM::kEnglish);
                const QString english = trReasonText(id);
                LM::setLanguage(language);
                const QString text = trReasonText(id);
                EXPECT_NE(text, english) << language << " " << id;
                for (const char* place : {"%1", "%2", "%3"})
                    EXPECT_EQ(text.contains(QLatin1String(place)), english.contains(QLatin1String(place)))
                        << language << " " << id << " " << place;
                EXPECT_FALSE(texts.contains(text)) << language << " " << id << ": two reasons read the same";
                texts << text;
            }
        }
    }
}
