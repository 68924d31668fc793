#pragma once
// The animation playback window: a modeless window that loops over the current canvas's animation frames at
// the chosen speed, each frame composited, fitted into the frame view and kept in a cache of rendered frames
// (one entry per frame position, at most 1,024 entries and 512 MiB of images).

#include <QDialog>
#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <deque>
#include <vector>

#include "core/image/display_image.h"
#include "core/image/image.h"

class QCheckBox;
class QComboBox;
class QTimer;
class WidgetCanvas;

struct TOnionCacheEntry {
    koru::CImage32 image;      // 1 x 1 when empty
    int layerId = -1;          // the layer it was rendered from; -1 none
    int64_t changeCount = 0;   // that layer's change counter at render time
    int64_t storedAt = 0;      // GetElapsedMs when stored
    bool valid = false;
};

class WidgetOnionFrame : public QWidget {
public:
    static constexpr int kCacheEntries = 1024;
    static constexpr int64_t kCacheBudgetBytes = int64_t(512) << 20;
    // A frame (or the base layer) changed within this time is not rendered again yet.
    static constexpr int64_t kEditQuietMs = 1000;
    static constexpr int64_t kResizeQuietMs = 250;

    explicit WidgetOnionFrame(QWidget* parent = nullptr);
    QSize sizeHint() const override;

    void clearCache();
    // The most bytes the cached images may hold (kCacheBudgetBytes unless set).
    void setCacheBudget(int64_t bytes) { m_budget = bytes; }
    // After a resize has rested: the view takes the widget's size, the cache is dropped and play restarts.
    void applyPendingResize();
    // Renders (or takes from the cache) the frame at the play position; true when the frame has been held
    // for its count and play should advance.
    bool renderFrame(bool hq);
    void advance() { ++m_playPosition; }
    // A resize or maximise: the view is rebuilt once it has rested.
    void markResizePending();

    bool servedFromCache() const { return m_served; }
    // Bytes of the cached images (height x bytes per row of every entry larger than 1 x 1).
    int64_t cacheBytes() const { return m_cacheBytes; }
    int cachedEntries() const;
    const TOnionCacheEntry& cacheEntry(int i) const { return m_cache[size_t(i)]; }
    WidgetCanvas* lastCanvas() const { return m_lastCanvas; }
    const koru::CImage32& frameImage() const { return m_frame; }
    const koru::CImageView& view() const { return m_view; }
    int playPosition() const { return m_playPosition; }
    int holdCounter() const { return m_hold; }
    bool resizePending() const { return m_resizePending; }
    // Frames rendered (not served from the cache) since construction.
    int64_t renderCount() const { return m_renders; }
    // The view drawn as paintEvent draws it.
    void composeView();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void dropEntry(TOnionCacheEntry& entry);
    void storeEntry(int index, int layerId, int64_t changeCount);

    std::vector<TOnionCacheEntry> m_cache;
    bool m_served = false;
    QPointer<WidgetCanvas> m_lastCanvas;  // cleared when that canvas is destroyed
    koru::CImageView m_view;
    koru::CImage32 m_frame;
    int m_playPosition = 0;
    int64_t m_baseCounter = -1;
    int m_hold = 0;
    int64_t m_resizeTime = 0;
    bool m_resizePending = true;
    int64_t m_cacheBytes = 0;
    int64_t m_budget = kCacheBudgetBytes;
    int64_t m_renders = 0;
};

class DialogOnionPlay : public QDialog {
    Q_OBJECT
public:
    static constexpr int kTickTimes = 8;

    explicit DialogOnionPlay(QWidget* parent = nullptr);
    QSize sizeHint() const override;

    // Selects the rate in the speed combo when it is one of the table's.
    void setFps(int fps);
    // The rate of the speed combo's item.
    int fps() const;

    WidgetOnionFrame* frameView() const { return m_frame; }
    QComboBox* speedCombo() const { return m_speed; }
    QCheckBox* hqBox() const { return m_hq; }
    QCheckBox* playBox() const { return m_play; }
    QTimer* timer() const { return m_timer; }

public slots:
    void onCombo(int index);
    void onCheckHQ();
    void timerAnim();

protected:
    void changeEvent(QEvent* event) override;

private:
    WidgetOnionFrame* m_frame = nullptr;
    QComboBox* m_speed = nullptr;
    QCheckBox* m_hq = nullptr;
    QCheckBox* m_play = nullptr;
    QTimer* m_timer = nullptr;
    std::deque<int64_t> m_tickTimes;  // oldest first
};
