#pragma once
// The brush and eraser lists of the brush panel: each list's brushes, groups, current index and scroll
// position, the list kind shown (0 brushes, 1 erasers) and the row style. The selected entry becomes the
// paint context's current brush through applyCurrentBrush. Drawing, dragging and the context menu come
// with the panel's own widgets; the data and the selection rules are real.

#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

#include "brush/base/brush_info.h"
#include "fileio/brush_list_xml.h"

// The brush list files under the panel's names: the XML list (the save rule of the list writer).
bool loadBrushListXml(const QString& path, std::vector<CBrushInfo>& brushes, std::vector<TBrushGroup>& groups,
                      int& current);
bool saveBrushListXml(const QString& path, const std::vector<CBrushInfo>& brushes,
                      const std::vector<TBrushGroup>& groups, int current);
// The legacy ini list ("Brush.ini", "Eraser.ini"), read only: entries appended in file order up to the first
// missing n/name; true when at least one was read.
bool loadBrushListIni(const QString& path, std::vector<CBrushInfo>& brushes, int& current);
// The legacy group list ("BrushGroup.ini", "EraserGroup.ini"): cleared, then n/name and n/expand (true
// when missing) up to the first missing n/name.
void loadLegacyBrushGroups(const QString& path, std::vector<TBrushGroup>& groups);

class WidgetBrushList : public QWidget {
public:
    static constexpr int kBrushList = 0;
    static constexpr int kEraserList = 1;
    static constexpr int kPresetFileCount = 100;

    struct TList {
        std::vector<CBrushInfo> brushes;
        std::vector<TBrushGroup> groups;
        int current = 0;
        int scroll = 0;
    };

    explicit WidgetBrushList(QWidget* parent = nullptr);
    ~WidgetBrushList() override;

    TList& list(int kind) { return kind == kEraserList ? m_erasers : m_brushes; }
    const TList& list(int kind) const { return kind == kEraserList ? m_erasers : m_brushes; }
    TList& shownList() { return list(m_listKind); }
    const TList& shownList() const { return list(m_listKind); }

    // 0 the brush list, 1 the eraser list; each keeps its own groups, current index and scroll position.
    void setListKind(int kind);
    int listKind() const { return m_listKind; }
    // Row style: 0 simple list, 1 preview list.
    void setListType(int type) { m_listType = type == 1 ? 1 : 0; }
    int listType() const { return m_listType; }

    int currentIndex() const { return shownList().current; }
    int count() const { return int(shownList().brushes.size()); }
    // The shown list's current entry, or null.
    CBrushInfo* currentEntry();

    // Index clamped into the shown list (-1 when empty), then applyCurrentBrush.
    void selectCurrent(int index);
    void selectNextBrush() { selectCurrent(currentIndex() + 1); }
    void selectPreviousBrush() { selectCurrent(currentIndex() - 1); }
    // A copy of the selected entry becomes the paint context's current brush (curve tables of the previous
    // one released, of the new one built, its images loaded), then the panels refresh. An empty list or an
    // index outside it gives the paint context its own default brush.
    void applyCurrentBrush();
    // The copy applyCurrentBrush made, or null.
    const CBrushInfo* appliedBrush() const { return m_applied.get(); }

    // The brush list from the program's "brush_preset" folder, else the built-in presets.
    void setDefaultBrushes();
    // The five plain erasers and the two textured ones.
    void setDefaultErasers();
    // Both lists rebuilt (groups kept), the first entry selected, both lists saved.
    void restorePresetBrushes();
    // A copy inserted after the current entry in its group, made current, saved and applied; a brush of the
    // unified kind is refused (null).
    CBrushInfo* addBrushAfterCurrent(const CBrushInfo& brush);
    // A copy of the current entry inserted at its index (the copy is current), applied and saved.
    void duplicateCurrent();
    // The entry erased (its tip picture or script file deleted when no other entry of the list uses it),
    // the index kept in the list, applied and saved.
    void removeBrush(int index);
    // Geometry and repaint (the drawing comes with the panel's widgets).
    void updateLayout() { update(); }

    // Both lists written; set by the main window (saveBrushLists).
    void setListSaver(std::function<bool()> saver) { m_saver = std::move(saver); }
    bool saveLists() { return m_saver ? m_saver() : false; }

    // Commands whose dialogs come with the panel's own widgets: no-ops until then.
    void addBrush() {}
    void addGroup() {}
    void addMaterialBrush() {}
    void addScriptBrush() {}
    void onMenuExport() {}
    void onMenuImport() {}
    void openBrushEditor() {}

    // The preset folder's file names, "001_4pen.kvb" .. "100_inkthistle.kvb".
    static QString presetFileName(int n);
    // The built-in preset 0..40 into brush (reset first); false outside.
    static bool applyBuiltinPreset(CBrushInfo& brush, int preset);
    // The default eraser 0..6 into brush (reset first); false outside.
    static bool applyDefaultEraser(CBrushInfo& brush, int n);

private:
    void releaseApplied();

    TList m_brushes;
    TList m_erasers;
    int m_listKind = kBrushList;
    int m_listType = 0;
    std::unique_ptr<CBrushInfo> m_applied;
    std::function<bool()> m_saver;
};
