#pragma once
// The process-wide registry through which the program reaches the main window, its panels and the central
// area: non-owning pointers, null until registerPanels fills them, cleared when that window goes. The
// shortcut map is owned here.

class MainWindow;
class ShortcutKeyMap;
class WidgetBrush;
class WidgetBrushControl;
class WidgetBrushList;
class WidgetBrushPreview;
class WidgetBrushSize;
class WidgetCentral;
class WidgetColor;
class WidgetColorHistory;
class WidgetLayer;
class WidgetNavi;
class WidgetPalette;
class WidgetReference;

class PanelManager {
public:
    // The registry, created on the first call and never destroyed.
    static PanelManager& instance();

    void registerPanels(MainWindow* window, WidgetNavi* navi, WidgetLayer* layer, WidgetBrush* brush,
                        WidgetBrushControl* brushControl, WidgetBrushPreview* brushPreview,
                        WidgetBrushSize* brushSize, WidgetColor* color, WidgetColorHistory* colorHistory,
                        WidgetPalette* palette, WidgetCentral* central, WidgetReference* reference);
    // Every pointer null again when window is the one registered (a window being destroyed).
    void unregister(MainWindow* window);

    // The brush panel's list, or null.
    WidgetBrushList* brushList() const;

    MainWindow* window = nullptr;
    WidgetNavi* navi = nullptr;
    WidgetLayer* layer = nullptr;
    WidgetBrush* brush = nullptr;
    WidgetBrushControl* brushControl = nullptr;
    WidgetBrushPreview* brushPreview = nullptr;
    WidgetBrushSize* brushSize = nullptr;
    WidgetColor* color = nullptr;
    WidgetColorHistory* colorHistory = nullptr;
    WidgetPalette* palette = nullptr;
    WidgetCentral* central = nullptr;
    WidgetReference* reference = nullptr;
    // The shortcut map, constructed with the registry and owned by it (the registry lives until the process
    // ends); never null.
    ShortcutKeyMap* shortcutKeyMap = nullptr;

private:
    PanelManager();
    ~PanelManager();
};
