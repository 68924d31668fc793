#pragma once
// The text tests' glyph source with fixed advances, and the one QGuiApplication of the process.

#include <QCoreApplication>
#include <QGuiApplication>
#include <QPainter>

#include <map>

#include "objects/base/text_renderer.h"

// Every code unit but a space draws a full box of its advance x the cell height.
class CFakeGlyphs : public CTextGlyphSource {
public:
    int height = 20;
    int defaultAdvance = 10;
    std::map<char16_t, int> advances;
    TTextFontSpec selected;
    int selections = 0;

    void SelectFont(const TTextFontSpec& font) override
    {
        selected = font;
        ++selections;
    }
    int CellHeight() override { return height; }
    int Advance(char16_t unit) override
    {
        const auto it = advances.find(unit);
        return it == advances.end() ? defaultAdvance : it->second;
    }
    void DrawUnit(QPainter& painter, char16_t unit, int x, int y, int advance, uint32_t argb) override
    {
        if (unit != u' ')
            painter.fillRect(QRect(x, y, advance, height), QColor::fromRgb(argb | 0xFF000000u));
    }
};

// On the offscreen platform unless another is asked for; kept for the process's life (destroyed at exit it
// would leave the platform's fonts unreachable and the leak check would report them).
inline QGuiApplication& TextTestApplication()
{
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return *app;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "text_tests";
    static char* argv[] = {name, nullptr};
    static QGuiApplication* app = new QGuiApplication(argc, argv);
    return *app;
}
