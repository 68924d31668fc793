#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>

#include "ui/dialogs/layer/dialog_palette_name.h"
#include "ui/dialogs/layer/hex_validator.h"
#include "ui_application.h"

namespace {

void PaletteNameType(QLineEdit* edit, const char* text)
{
    edit->setText(QLatin1String(text));
    emit edit->textEdited(edit->text());
}

}  // namespace

// R, G, B and the hexadecimal edit stay in step whichever is typed; the typed text is left as it is.
TEST(PaletteNameDialog, HexAndRgbInStep)
{
    UiTestApplication();
    const struct {
        const char* hex;  // typed into the hexadecimal edit, or null to type rgb
        const char* rgb[3];
        const char* shownHex;
        const char* shownRgb[3];
    } cases[] = {
        {nullptr, {"255", "0", "128"}, "FF0080", {"255", "0", "128"}},
        {"ff0080", {}, "ff0080", {"255", "0", "128"}},
        {"FFF", {}, "FFF", {"0", "15", "255"}},
        {"", {}, "", {"0", "0", "0"}},
        {"00000FF", {}, "00000FF", {"0", "0", "255"}},
        {nullptr, {"", "x", "7"}, "000007", {"", "x", "7"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shownHex);
        DialogPaletteName d;
        if (c.hex) {
            PaletteNameType(d.hexEdit(), c.hex);
        } else {
            for (int i = 0; i < 3; ++i)
                PaletteNameType(d.channelEdit(i), c.rgb[i]);
        }
        EXPECT_EQ(d.hexEdit()->text(), QLatin1String(c.shownHex));
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(d.channelEdit(i)->text(), QLatin1String(c.shownRgb[i]));
        EXPECT_EQ(d.currentCodeLabel()->text(), QStringLiteral("#") + d.hexFromRgb());
        EXPECT_TRUE(d.currentSwatch()->styleSheet().contains(QStringLiteral("background-color: #") + d.hexFromRgb()));
    }
}

// The previous swatch keeps the colour the dialog opened with; accept brings R, G, B in step with the hex edit.
TEST(PaletteNameDialog, PreviousSwatchAndAccept)
{
    UiTestApplication();
    DialogPaletteName d;
    d.setRgb(0xFF102030u);
    d.show();
    EXPECT_EQ(d.previousCodeLabel()->text(), QStringLiteral("#102030"));
    EXPECT_EQ(d.previousColour(), 0xFF102030u);
    PaletteNameType(d.hexEdit(), "ABCDEF");
    EXPECT_EQ(d.previousColour(), 0xFF102030u);
    EXPECT_EQ(d.swatchColour(), 0xFFABCDEFu);
    EXPECT_TRUE(d.previousSwatch()->styleSheet().contains(QStringLiteral("#102030")));
    // An edit made without the signal is caught up by accept.
    d.hexEdit()->setText(QStringLiteral("00FF00"));
    d.accept();
    EXPECT_EQ(d.rgb(), 0xFF00FF00u);
    EXPECT_EQ(d.result(), int(QDialog::Accepted));
}

TEST(PaletteNameDialog, HexValidator)
{
    UiTestApplication();
    QHexValidator v(0, 0xFFFFFF);
    const struct {
        const char* text;
        QValidator::State state;
    } cases[] = {
        {"", QValidator::Acceptable},         {"FFFFFF", QValidator::Acceptable},
        {"ffffff", QValidator::Acceptable},   {"1000000", QValidator::Invalid},
        {"00000FF", QValidator::Acceptable},  {"000000000000FF", QValidator::Acceptable},
        {"FFFFFFFFF", QValidator::Invalid},   {"12G", QValidator::Invalid},
        {"-1", QValidator::Invalid},          {"0x12", QValidator::Invalid},
        {"100000000000000000", QValidator::Invalid},
    };
    for (const auto& c : cases) {
        QString text = QLatin1String(c.text);
        int pos = 0;
        EXPECT_EQ(v.validate(text, pos), c.state) << c.text;
    }
    QHexValidator narrow(16, 32);
    QString low = QStringLiteral("F"), high = QStringLiteral("21");
    int pos = 0;
    EXPECT_EQ(narrow.validate(low, pos), QValidator::Invalid);
    EXPECT_EQ(narrow.validate(high, pos), QValidator::Invalid);
}
