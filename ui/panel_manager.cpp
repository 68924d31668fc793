/*
 * Holds the twelve interface pointers in one lazily created object that other code reads directly.
 * registerPanels replaces them together, and unregister reuses it with nulls to empty the
 * registry.
 */
#include "ui/panel_manager.h"

#include "ui/shortcut_key_map.h"

#include "ui/brush/widget_brush_list.h"
#include "ui/brush/widget_brush_panels.h"

PanelManager::PanelManager() : shortcutKeyMap(new ShortcutKeyMap) {}
// The map's header is included above because delete needs the complete type.
PanelManager::~PanelManager() { delete shortcutKeyMap; }

PanelManager& PanelManager::instance()
{
    static PanelManager* registry = new PanelManager;
    return *registry;
}

void PanelManager::registerPanels(MainWindow* window_, WidgetNavi* navi_, WidgetLayer* layer_, WidgetBrush* brush_,
                                  WidgetBrushControl* brushControl_, WidgetBrushPreview* brushPreview_,
                                  WidgetBrushSize* brushSize_, WidgetColor* color_, WidgetColorHistory* colorHistory_,
                                  WidgetPalette* palette_, WidgetCentral* central_, WidgetReference* reference_)
{
    window = window_;
    navi = navi_;
    layer = layer_;
    brush = brush_;
    brushControl = brushControl_;
    brushPreview = brushPreview_;
    brushSize = brushSize_;
    color = color_;
    colorHistory = colorHistory_;
    palette = palette_;
    central = central_;
    reference = reference_;
}

void PanelManager::unregister(MainWindow* window_)
{
    // A window that is no longer the registered one must not wipe the pointers of the window that
    // replaced it.
    if (window != window_)
        return;
    // The shortcut map is not among the arguments, so it survives.
    registerPanels(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                   nullptr, nullptr);
}

WidgetBrushList* PanelManager::brushList() const { return brush ? brush->brushList() : nullptr; }
